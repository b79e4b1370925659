// pass.cc — the BBS2DIZ directory pass and the check whether an archive already carries
// its description file.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "config/tables.h"
#include "log/log.h"
#include "log/status.h"
#include "text/message.h"
#include "text/template.h"
#include "text/toolkit.h"

// A path that begins with "-" (a file of the current directory) would reach the
// program as an option: it goes there as ".\-NAME" (or "./-name").
static ShortString ArgumentPath(const ShortString& path) {
  if (Length(path) == 0 || At(path, 1) != '-') return path;
  return Str(".") + CharStr(kNameSeparator) + path;
}

// Removes whatever an earlier archive or run left at the scratch name, so that only
// what the dearchivers extract for this archive counts. False when a file stays there
// that cannot be removed: the error line then ends the open log line.
static bool ClearScratchFile(const ShortString& scratch) {
  ResultCode code = EraseFile(scratch);
  if (code == 0) return true;
  SearchState probe;
  if (FindFirstEntry(scratch, kAttrArchive, probe) != 0) return true;  // nothing there
  LogError(Log, ResultMessage(code, scratch) + Str(", can't erase file.."));
  return false;
}

bool DescriptionPresent(const ShortString& archivePath) {
  LogPartial(Log, Str(" [-] -> searching for desc of ") + archivePath);
  ShowStatus(Log, Str("Searching for desc of ") + archivePath);
  if (Dearchivers.count <= 0) return false;  // nothing can tell, nothing is looked for

  ShortString scratch = Settings.TMPDIR + Settings.TMPNAME;
  // A leftover that cannot be removed would make the answer unknown: leave the archive
  // alone rather than add a description over one it may already carry.
  if (!ClearScratchFile(scratch)) return true;

  for (KInt i = 0; i < Dearchivers.count; ++i) {
    const ArchiverEntry& entry = *Dearchivers.entry[i];
    if (!EntryFits(entry, archivePath)) continue;
    ShortString program = From80(entry.program);
    ShortString parameters =
        ParameterLine(From80(entry.parameterTemplate), ArgumentPath(archivePath));
    ResultCode code = RunProgram(program, parameters);
    if (code != 0) {  // on the console only: the log's line stays open
      ConsoleWrite(ResultMessage(code, program));
      ConsoleLineEnd();
      CheckFailure();
    }
  }

  SearchState probe;
  if (FindFirstEntry(scratch, kAttrArchive, probe) != 0) return false;
  ResultCode code = EraseFile(scratch);
  if (code != 0) RunError(code);
  CheckFailure();  // also one an earlier unchecked write left pending
  LogRawLine(Log, Str(" ....skip"));
  return true;
}

void Bbs2DizPass(const ShortString& directory) {
  LogLine(Log, Str(" [-] -> Parsing ") + directory);
  SearchState state;
  ResultCode step = FindFirstEntry(directory + Str("*.*"), kAttrArchive, state);
  while (step == 0) {
    ShortString archivePath = directory + state.name;
    if (!DescriptionPresent(archivePath)) UpdateArchiveDescription(archivePath);
    step = FindNextEntry(state);
  }
}
