// pass.cc — the DIZ2BBS pass's start and end: the list snapshot made, read once and removed.
#include "diz2bbs/diz2bbs.h"
#include "config/settings.h"
#include "files/entries.h"
#include "files/message.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "text/toolkit.h"

enum { kCopyBlock = 1024 };

// The list copied to its snapshot block by block: 0, or the code of the open or create
// that failed (the snapshot is made empty also when the list cannot be opened);
// sourceFailed tells which of the two opens failed, endsEarly whether the source holds
// an end-of-file character (26) that appending would not cut off, one before its last
// 128 bytes.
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

enum { kSnapshotMade = 1, kNamesRead = 2 };  // Pass.opened

// The snapshot is read once, here: what it lists stays what the list held when the
// pass began, whatever happens to the file meanwhile.
static bool ReadSnapshot(Pass& pass, ResultCode copied) {
  ListedNames& listed = pass.snapshotNames;
  if (copied != 0) NoListedNames(listed);  // no list: nothing is listed
  else ReadListedNames(listed, pass.places.snapshot, kIndexBlocks);
  pass.listed = &listed;
  pass.opened = kNamesRead;
  if (!listed.lost) {
    pass.jobs = PassJobs(*pass.run, false);
    return true;
  }
  LogError(pass.run->log, ResultMessage(listed.lost, pass.places.snapshot) + Str(", can't read list snapshot.."));
  return false;
}

// Without a snapshot of an existing list every listed file would look new and be
// appended again: then the directory is left as it is.
bool OpenImport(Pass& pass) {
  Run& run = *pass.run;
  const Places& places = pass.places;
  SpellOnDisk(pass.places.list, pass.places.listFile);  // the one read of the directory for it
  // A snapshot of the list's own file would empty the list, and its removal delete it.
  if (SameText(places.snapshot, places.list) || (kRunsMeet && SameFile(places.snapshot, places.listFile))) {
    LogError(run.log, Str("Snapshot ") + places.snapshot + Str(" names the list itself, directory left alone.."));
    return false;
  }
  if (kCaseSensitiveNames && !NoCaseTwins(run.log, places.list, "directory")) return false;
  pass.opened = kSnapshotMade;
  bool sourceFailed, endsEarly;
  ResultCode copied = CopyBlocks(places.listFile, places.snapshot, sourceFailed, endsEarly);
  if (copied != 0 && FileExists(places.list)) {
    LogError(run.log, ResultMessage(copied, sourceFailed ? places.list : places.snapshot) +
                      Str(", can't make list snapshot.."));
    return false;
  }
  if (endsEarly) {
    // Every reader stops at that character: entries appended behind it are never
    // read back, so every file would get a new one on every pass.
    LogError(run.log, Str("List ") + places.list + Str(" ends at character 26 before its end, directory left alone.."));
    return false;
  }
  return ReadSnapshot(pass, copied);
}

void CloseImport(Pass& pass) {
  if (pass.opened >= kNamesRead) DropListedNames(*pass.listed);
  if (pass.opened < kSnapshotMade) return;
  ResultCode erased = EraseFile(pass.places.snapshot);
  if (erased != 0)
    LogError(pass.run->log, ResultMessage(erased, pass.places.snapshot) + Str(", can't erase file.."));
}

void Diz2BbsPass(Run& run, const ShortString& directory) { TakeDirectory(run, directory, kImportPass); }
