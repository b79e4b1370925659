// message.h — result codes in words.
#ifndef KELMOOR_TEXT_MESSAGE_H
#define KELMOOR_TEXT_MESSAGE_H

#include "platform/platform.h"

ShortString ResultMessage(ResultCode code, const ShortString& name);

#endif
