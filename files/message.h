// message.h — result codes in words.
#ifndef KELMOOR_FILES_MESSAGE_H
#define KELMOOR_FILES_MESSAGE_H

#include "platform/platform.h"

ShortString ResultMessage(ResultCode code, const ShortString& name);

#endif
