// status.h — the current step in the console window title.
#ifndef KELMOOR_LOG_STATUS_H
#define KELMOOR_LOG_STATUS_H

#include "log/log.h"

void ShowStatus(const ActivityLog& log, const ShortString& text);

#endif
