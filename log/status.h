// status.h — the current step in the console window title (code page 1251).
#ifndef KELMOOR_LOG_STATUS_H
#define KELMOOR_LOG_STATUS_H

#include "log/log.h"

void ShowStatus(const ActivityLog& log, const ShortString& text);
unsigned char ToWindowsCyrillic(unsigned char c);  // one CP866 byte as CP1251
ShortString TextToWindowsCyrillic(const ShortString& text);

#endif
