// pass.cc — the BBS2DIZ directory pass and the check whether an archive already carries
// its description file.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/message.h"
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

bool DescriptionPresent(const ShortString& archivePath) {
  LogPartial(Log, Str(" [-] -> searching for desc of ") + archivePath);
  ShowStatus(Log, Str("Searching for desc of ") + archivePath);
  if (Dearchivers.count <= 0) return false;  // nothing can tell, nothing is looked for

  ShortString scratch;
  if (!JoinPath(ScratchPrefix(), Settings.TMPNAME, scratch)) {  // unknown: left alone
    LogError(Log, Str("Path too long, file left alone: ") + archivePath);
    return true;
  }
  // A leftover that cannot be removed would make the answer unknown: leave the archive
  // alone rather than add a description over one it may already carry.
  if (!ClearScratchFile(scratch)) return true;

  KInt next = 0;
  while (const ArchiverEntry* entry = NextFitting(Dearchivers, archivePath, next))
    StartArchiver(*entry, archivePath, kReportOnConsole);  // the log's line stays open

  // Which of two spellings is the archive's own cannot be told: it is left alone.
  if (kCaseSensitiveNames && !NoCaseTwins(scratch, "archive")) return true;
  if (!EntryExists(scratch, kAttrArchive)) {
    CheckScratchTakesFile(scratch);
    return false;
  }
  CheckResult(EraseFile(scratch));
  LogRawLine(Log, Str(" ....skip"));
  return true;
}

void Bbs2DizPass(const ShortString& text) {
  ShortString directory;
  if (!BeginPass(text, directory)) return;
  PassHold hold;
  if (!HoldPass(directory, hold)) return;
  // A cut path would name another file: a directory whose paths do not fit is left alone.
  ShortString listPath, scratch;
  if (!JoinPath(DirectoryPart(directory), Settings.FILESBBS, listPath) ||
      !JoinPath(ScratchPrefix(), Settings.TMPNAME, scratch)) {
    LogError(Log, Str("Path too long, directory left alone: ") + directory);
    ReleasePass(hold);
    return;
  }
  if (kCaseSensitiveNames && !NoCaseTwins(listPath, "directory")) {
    ReleasePass(hold);
    return;
  }
  ListLookup lookup;
  StartListLookup(lookup, listPath);
  if (!UpdateSideBySide(directory, PassJobs(true), lookup)) {
    AreaWalk walk;
    BeginWalk(walk, directory, 0);
    while (NextFile(walk)) {
      DirectoryLock here;
      if (Length(walk.trouble) > 0) {
        LogError(Log, walk.trouble);
      } else if (!HoldCurrentDirectory(directory, here)) {
        break;  // another run keeps it: the rest of the directory is left alone
      } else {
        if (!DescriptionPresent(walk.path)) UpdateArchiveDescription(walk.path, &lookup);
        UnlockDirectory(here);
      }
    }
    EndWalk(walk);
  }
  DropListLookup(lookup);
  ReleasePass(hold);
}
