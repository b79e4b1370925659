// pass.cc — the DIZ2BBS directory pass: the list snapshot, the visit of every file.
#include "diz2bbs/diz2bbs.h"
#include "config/settings.h"
#include "files/entries.h"
#include "files/message.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "text/toolkit.h"

enum { kCopyBlock = 1024 };

// The copy behind CopyFileInBlocks; sourceFailed tells which of the two opens failed,
// endsEarly whether the source holds an end-of-file character (26) that appending
// would not cut off, one before its last 128 bytes.
static ResultCode CopyBlocks(const ShortString& source, const ShortString& target,
                             bool& sourceFailed, bool& endsEarly) {
  endsEarly = false;
  BinaryFile from, to;
  AssignBinary(from, source);
  AssignBinary(to, target);
  ResultCode fromCode = OpenBinary(from);
  ResultCode toCode = CreateBinary(to);  // also after a failed source: the snapshot then stays empty
  sourceFailed = fromCode != 0;
  if (fromCode != 0 || toCode != 0) {
    if (from.open) CloseBinary(from);
    if (to.open) CloseBinary(to);
    return fromCode != 0 ? fromCode : toCode;
  }

  // A short block is the end; the end is not asked for apart, which took three
  // seeks per block.
  char buffer[kCopyBlock];
  int32_t copied = 0, firstEnd = -1;
  for (;;) {
    int count = ReadBlock(from, buffer, kCopyBlock);
    CheckFailure();
    for (int i = 0; i < count && firstEnd < 0; ++i)
      if (static_cast<unsigned char>(buffer[i]) == kEndOfText) firstEnd = copied + i;
    copied += count;
    if (count > 0) WriteBlock(to, buffer, count);
    CheckFailure();
    if (count != kCopyBlock) break;
  }
  CloseBinary(from);
  CheckFailure();
  CloseBinary(to);
  CheckFailure();
  endsEarly = firstEnd >= 0 && firstEnd < copied - kAppendWindow;
  return 0;
}

ResultCode CopyFileInBlocks(const ShortString& source, const ShortString& target) {
  bool sourceFailed, endsEarly;
  return CopyBlocks(source, target, sourceFailed, endsEarly);
}

void Diz2BbsPass(Run& run, const ShortString& text) {
  ShortString directory;
  if (!BeginPass(run.log, text, directory)) return;
  PassHold hold;
  if (!HoldPass(run, directory, hold)) return;
  // A cut path would name another file: a directory whose paths do not fit is left alone.
  ShortString listPath, snapshot, scratch;
  if (!JoinPath(DirectoryPart(directory), run.settings.FILESBBS, listPath) ||
      !JoinPath(ScratchPrefix(run.settings), run.settings.FBBSTMPNAME, snapshot) ||
      !JoinPath(ScratchPrefix(run.settings), run.settings.DIZNAME, scratch)) {
    LogError(run.log, Str("Path too long, directory left alone: ") + directory);
    ReleasePass(run, hold);
    return;
  }
  // A snapshot of the list's own file would empty the list, and its removal delete it.
  if (SameText(snapshot, listPath) || (kRunsMeet && SameFile(snapshot, listPath))) {
    LogError(run.log, Str("Snapshot ") + snapshot + Str(" names the list itself, directory left alone.."));
    ReleasePass(run, hold);
    return;
  }
  if (kCaseSensitiveNames && !NoCaseTwins(run.log, listPath, "directory")) {
    ReleasePass(run, hold);
    return;
  }

  // Without a snapshot of an existing list every listed file would look new and be
  // appended again: then the directory is left as it is.
  bool sourceFailed, endsEarly;
  ResultCode copied = CopyBlocks(listPath, snapshot, sourceFailed, endsEarly);
  if (copied != 0 && FileExists(listPath)) {
    LogError(run.log, ResultMessage(copied, sourceFailed ? listPath : snapshot) +
                      Str(", can't make list snapshot.."));
  } else if (endsEarly) {
    // Every reader stops at that character: entries appended behind it are never
    // read back, so every file would get a new one on every pass.
    LogError(run.log, Str("List ") + listPath + Str(" ends at character 26 before its end, directory left alone.."));
  } else {
    // The snapshot is read once, here: what it lists stays what the list held when
    // the pass began, whatever happens to the file meanwhile.
    ListedNames listed;
    if (copied != 0) NoListedNames(listed);  // no list: nothing is listed
    else ReadListedNames(listed, snapshot, kIndexBlocks);
    if (listed.lost) {
      LogError(run.log, ResultMessage(listed.lost, snapshot) + Str(", can't read list snapshot.."));
    } else if (!ImportSideBySide(run, directory, PassJobs(run, false), listed)) {
      AreaWalk walk;
      BeginWalk(walk, directory, &run.skipFiles);
      while (!listed.lost && NextFile(walk)) {
        if (Length(walk.trouble) > 0)
          LogError(run.log, walk.trouble);
        else
          ImportDescription(run, walk.path, listed);
      }
      EndWalk(walk);
    }
    DropListedNames(listed);
  }

  ResultCode erased = EraseFile(snapshot);
  if (erased != 0)
    LogError(run.log, ResultMessage(erased, snapshot) + Str(", can't erase file.."));
  ReleasePass(run, hold);
}
