// scratch.cc — the file the dearchivers extract into, cleared before they run.
#include "diz2bbs/diz2bbs.h"
#include "log/log.h"
#include "text/message.h"

// Removes whatever an earlier archive or run left at the scratch name, so that only
// what the dearchivers extract for this archive counts. False when a file stays there
// that cannot be removed: the error line then ends the open log line.
bool ClearScratchFile(const ShortString& scratch) {
  ResultCode code = EraseFile(scratch);
  if (code == 0) return true;
  SearchState probe;
  if (FindFirstEntry(scratch, kAttrArchive, probe) != 0) return true;  // nothing there
  LogError(Log, ResultMessage(code, scratch) + Str(", can't erase file.."));
  return false;
}
