// pass.cc — the BBS2DIZ directory pass and the check whether an archive already carries
// its description file.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "files/entries.h"
#include "files/message.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/template.h"
#include "text/toolkit.h"

void CheckScratchTakesFile(const ShortString& scratch) {
  TextFile probe;
  AssignText(probe, scratch);
  CheckResult(CreateEmptyText(probe));
  WriteProbeText(probe);
  CloseText(probe);
  CheckFailure();
  CheckResult(EraseFile(scratch));
}

bool DescriptionPresent(Run& run, const ShortString& archivePath) {
  LogPartial(run.log, Str(" [-] -> searching for desc of ") + archivePath);
  ShowStatus(run.log, Str("Searching for desc of ") + archivePath);
  if (run.dearchivers.count <= 0) return false;  // nothing can tell, nothing is looked for

  ShortString scratch;
  if (!JoinPath(ScratchPrefix(run.settings), run.settings.TMPNAME, scratch)) {  // unknown: left alone
    LogError(run.log, Str("Path too long, file left alone: ") + archivePath);
    return true;
  }
  // A leftover that cannot be removed would make the answer unknown: leave the archive
  // alone rather than add a description over one it may already carry.
  if (!ClearScratchFile(run.log, scratch)) return true;

  KInt next = 0;
  while (const ArchiverEntry* entry = NextFitting(run.dearchivers, archivePath, next)) {
    ResultCode end = StartArchiver(run, *entry, archivePath, kReportOnConsole);  // the log's line stays open
    if (WasEnded(end)) {  // unknown: the archive is left as it was, no archiver runs
      LogLeftForLaterRun(run, *entry, archivePath, end, scratch);
      return true;
    }
  }

  // Which of two spellings is the archive's own cannot be told: it is left alone.
  if (kCaseSensitiveNames && !NoScratchTwins(run.log, scratch, "archive")) return true;
  if (!EntryExists(scratch, kAttrArchive)) {
    CheckScratchTakesFile(scratch);
    return false;
  }
  CheckResult(ClearScratch(scratch));
  LogRawLine(run.log, Str(" ....skip"));
  return true;
}

bool UpdateArchive(Run& run, const ShortString& directory, const ShortString& archivePath,
                   ListLookup& lookup) {
  DirectoryLock here;
  if (!HoldCurrentDirectory(run.log, directory, here)) return false;
  if (!DescriptionPresent(run, archivePath)) UpdateArchiveDescription(run, archivePath, &lookup);
  UnlockDirectory(here);
  return true;
}

void Bbs2DizPass(Run& run, const ShortString& text) {
  ShortString directory;
  if (!BeginPass(run.log, text, directory)) return;
  PassHold hold;
  if (!HoldPass(run, directory, hold)) return;
  // A cut path would name another file: a directory whose paths do not fit is left alone.
  ShortString listPath, scratch;
  if (!JoinPath(DirectoryPart(directory), run.settings.FILESBBS, listPath) ||
      !JoinPath(ScratchPrefix(run.settings), run.settings.TMPNAME, scratch)) {
    LogError(run.log, Str("Path too long, directory left alone: ") + directory);
    ReleasePass(run, hold);
    return;
  }
  if (kCaseSensitiveNames && !NoCaseTwins(run.log, listPath, "directory")) {
    ReleasePass(run, hold);
    return;
  }
  ListLookup lookup;
  StartListLookup(lookup, run, listPath);
  if (!UpdateSideBySide(run, directory, PassJobs(run, true), lookup)) {
    AreaWalk walk;
    BeginWalk(walk, directory, 0);
    while (NextFile(walk)) {
      if (Length(walk.trouble) > 0) LogError(run.log, walk.trouble);
      else if (!UpdateArchive(run, directory, walk.path, lookup)) break;
    }
    EndWalk(walk);
  }
  DropListLookup(lookup);
  ReleasePass(run, hold);
}
