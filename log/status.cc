// status.cc — the status title: banner and current step.
#include "log/status.h"

// The layer shows it in its own code page (the Win32 title is code page 1251).
void ShowStatus(const ActivityLog& log, const ShortString& text) {
  if (!HeldBack(log, kHeldStatus, text)) SetWindowTitle(log.title + Str(": ") + text);
}
