// scratch.cc — what a pass holds for itself: its directory against other runs, its
// private scratch directory, and the scratch file the dearchivers extract into.
#include "area/area.h"

#include "files/entries.h"
#include "files/message.h"
#include "log/log.h"
#include "text/toolkit.h"

// Each erase takes one file the name resolves to, in whatever letter case it is
// spelt; they go one after another until none is left, twins included.
ResultCode ClearScratch(const ShortString& scratch) {
  ResultCode code;
  do code = EraseFile(scratch);
  while (code == 0);
  if (!EntryExists(scratch, kAttrArchive)) return 0;  // nothing there
  return code;
}

ShortString ScratchFailure(ResultCode code, const ShortString& scratch) {
  return ResultMessage(code, scratch) + Str(", can't erase file..");
}

enum { kProbeLines = 4 };  // lines of 255 blanks: more than a full disk still takes

void WriteProbeText(TextFile& probe) {
  ShortString blanks;
  while (Length(blanks) < kShortCapacity) AppendChar(blanks, ' ');
  for (int i = 0; i < kProbeLines; ++i) WriteText(probe, blanks);
}

static bool FindCaseTwins(const ShortString& name, const char* leftAlone, ShortString& line) {
  if (!kCaseSensitiveNames) return false;  // one name is one file
  ShortString first, second;
  if (!CaseTwins(name, first, second)) return false;
  line = Str("Files ") + first + Str(" and ") + second + Str(" differ only in letter case, ") +
         Str(leftAlone) + Str(" left alone..");
  return true;
}

bool NoCaseTwins(ActivityLog& log, const ShortString& name, const char* leftAlone) {
  ShortString line;
  if (!FindCaseTwins(name, leftAlone, line)) return true;
  LogError(log, line);
  return false;
}

bool NoScratchTwins(ActivityLog& log, const ShortString& scratch, const char* leftAlone) {
  ShortString line;
  if (!FindCaseTwins(scratch, leftAlone, line)) return true;
  LogError(log, line);
  ResultCode cleared = ClearScratch(scratch);  // neither may count for the next file
  if (cleared != 0) LogError(log, ScratchFailure(cleared, scratch));
  return false;
}

// Holds place for this pass, or says who holds it and that directory is left alone;
// the current directory, held for the scratch or the description file, is named so.
static bool Hold(ActivityLog& log, const ShortString& place, const ShortString& directory,
                 DirectoryLock& lock) {
  ShortString holder;
  ResultCode held = LockDirectory(place, kPassWaitSeconds, lock, holder);
  if (held != kErrLocked) return true;  // held, or no directory to hold: nothing to protect
  ShortString who = Length(holder) > 0 ? holder : Str("another run");
  if (Length(place) == 0 && !(place == DirectoryPart(directory)))
    LogError(log, Str("Current directory is held by ") + who + Str(", directory ") + directory +
                      Str(" left alone.."));
  else
    LogError(log, Str("Directory ") + directory + Str(" is held by ") + who + Str(", left alone.."));
  return false;
}

// A TMPDIR that cannot hold the scratch files leaves the directory alone: a name that
// would not fit is the path too long, as for any path of the pass.
static void NoScratchPlace(Run& run, const ShortString& directory, ResultCode code) {
  if (code == kErrNameTooLong)
    LogError(run.log, Str("Path too long, directory left alone: ") + directory);
  else
    LogError(run.log, ResultMessage(code, run.settings.TMPDIR) +
                      Str(", can't make scratch directory, directory left alone.."));
}

bool HoldPass(Run& run, const ShortString& directory, PassHold& hold, const ShortString* lend) {
  const SettingsRecord& settings = run.settings;
  hold.lock.held = false;
  hold.scratchLock.held = false;
  hold.made = false;
  hold.lent = false;
  if (!kRunsMeet) {
    // One program at a time: TMPDIR is the scratch place. Where it is not there no
    // dearchiver can extract, and every archive would take the default for good.
    ResultCode there = ProbeDirectory(DirectoryPart(settings.TMPDIR));
    if (there != 0) NoScratchPlace(run, directory, there);
    return there == 0;
  }
  // Another run working on the same directory would append the same files again.
  ShortString place = DirectoryPart(directory);
  if (!Hold(run.log, place, directory, hold.lock)) return false;
  if (Length(settings.TMPDIR) == 0) {
    // The scratch files lie in the current directory, where the dearchivers extract
    // by default: it is the sysop's own, and one run at a time uses it.
    if (SameText(place, settings.TMPDIR) || SameFile(DirectoryName(place), DirectoryName(settings.TMPDIR)))
      return true;
    if (Hold(run.log, settings.TMPDIR, directory, hold.scratchLock)) return true;
    UnlockDirectory(hold.lock);
    return false;
  }
  if (lend) {
    hold.scratch = *lend;
    hold.made = hold.lent = true;
    return true;
  }
  ResultCode made = MakeScratchDirectory(settings.TMPDIR, hold.scratch);
  if (made != 0) {
    NoScratchPlace(run, directory, made);
    UnlockDirectory(hold.lock);
    return false;
  }
  hold.made = true;
  return true;
}

const ShortString& ScratchDirectory(const Run& run, const PassHold& hold) {
  return hold.made ? hold.scratch : run.settings.TMPDIR;
}

bool HoldCurrentDirectory(ActivityLog& log, const ShortString& directory, DirectoryLock& here) {
  here.held = false;
  if (!kRunsMeet) return true;
  return Hold(log, Str(""), directory, here);
}

void ReleasePass(Run& run, PassHold& hold) {
  if (!kRunsMeet) return;
  if (hold.made && !hold.lent) {
    ResultCode removed = RemoveScratchDirectory(hold.scratch);
    if (removed != 0)
      LogError(run.log, ResultMessage(removed, hold.scratch) + Str(", can't erase directory.."));
  }
  hold.made = false;
  UnlockDirectory(hold.scratchLock);
  UnlockDirectory(hold.lock);
}
