// posix.cc — the platform layer of the native build: files, search, program start, clock on POSIX calls.
#include "platform/posix/posix.h"
#include "platform/runerror.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/sys.h"

namespace {

std::vector<std::string> arguments;  // argv[1..], empty ones left out
extern "C" char** environ;

std::string Text(const ShortString& s) {
  std::string t(s.ch, s.len);
  size_t zero = t.find('\0');  // a C name ends at the first zero byte
  return zero == std::string::npos ? t : t.substr(0, zero);
}

ShortString Short(const char* text, size_t count) {
  ShortString s;
  s.len = static_cast<unsigned char>(count < size_t(kShortCapacity) ? count : size_t(kShortCapacity));
  memcpy(s.ch, text, s.len);
  return s;
}

void SplitPath(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.rfind('/');
  dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Children of StartProgram and RunProgram's own: the caller's tag beside the process
// id, what its end gives, its time, and the scratch directories it was handed in its
// arguments. Each leads a process group of its own, so it and whatever it starts are
// ended together.
struct Child {
  pid_t pid;
  int tag;
  bool own;                 // RunProgram's: waited for there, never handed to WaitForChild
  bool ended;               // reaped: its end waits to be taken
  bool ending;              // asked to end (TERM); KILL at deadline
  bool timed;               // deadline means something
  bool killed;              // KILL sent
  ResultCode end;           // 0, kErrTimeLimit or kErrStopped; a start's failure
  struct timespec deadline; // its time limit, or once ending the grace's end
  std::vector<std::string> told;  // their prefixes
  struct StartOrder* order; // its start, handed to the starter and not yet settled
};
Child children[kChildCapacity + 1];  // one more for RunProgram's
int childCount = 0;         // entries of the table
int running = 0;            // of them the children not reaped yet

// ---- names already looked up --------------------------------------------------------
// What the last lookups learnt of names (spelt as asked, as found, or absent), so a
// step asks the system once per name. Only this program's own creates and erases and
// the programs it starts change a directory meanwhile: a create or an erase forgets
// what was learnt of its directory, a start all that its child may reach, and a
// child's end all of it, so nothing an archiver has just written is ever hidden.
// While started children run, a name is taken from what was learnt only in a scratch
// directory of this run that none of them was told of (see OutOfChildrensReach); that
// stays known across the starts of others, so a file's scratch name is asked once for
// the steps it takes between two children's ends, not at each of them.

enum { kKnownNames = 64 };  // two names or so for each scratch directory of JOBS 8 and more

struct KnownName {
  std::string asked, found;  // found: the spelling on disk, or asked itself when absent
  bool present;
  bool probed;               // st holds an lstat of found
  bool only;                 // a whole read of the directory found no other spelling
  unsigned char kind;        // the directory read's d_type of found (DT_UNKNOWN: none)
  struct stat st;
};

KnownName known[kKnownNames];
int knownCount = 0, knownNext = 0;

void ForgetNames() { knownCount = knownNext = 0; }

size_t SkipDotSlash(const std::string& path);

// Whether two paths are one spelling but for leading "./".
bool SamePath(const std::string& a, const std::string& b) {
  size_t i = SkipDotSlash(a), j = SkipDotSlash(b);
  return a.size() - i == b.size() - j && a.compare(i, std::string::npos, b, j, std::string::npos) == 0;
}

// Whether path lies directly in directory dir (a prefix ending in "/", or "" for the
// current one).
bool LiesIn(const std::string& path, const std::string& dir) {
  size_t slash = path.rfind('/');
  std::string own = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return SamePath(own, dir);
}

// Keeps of what was learnt only the names for which keep holds (in some order: it is
// a cache).
template <typename Keep>
void ForgetNamesBut(Keep keep) {
  int count = 0;
  for (int i = 0; i < knownCount; i++)
    if (keep(known[i])) {
      if (count != i) std::swap(known[count], known[i]);
      count++;
    }
  knownCount = count;
  knownNext = count % kKnownNames;
}

// A create or an erase in dir: what was learnt of names there may be wrong now.
void ForgetDirectory(const std::string& dir) {
  ForgetNamesBut([&](const KnownName& k) { return !LiesIn(k.asked, dir) && !LiesIn(k.found, dir); });
}

const KnownName* KnownAs(const std::string& path) {
  for (int i = 0; i < knownCount; i++)
    if (SamePath(known[i].asked, path)) return &known[i];
  return nullptr;
}

KnownName unkept;  // a lookup's answer that is not to be taken again

// Notes what a lookup found; kept for the lookups after it only when keep is set, in
// place of what was known of the name before.
KnownName& Remember(bool keep, const std::string& asked, const std::string& found, bool present) {
  KnownName* before = keep ? const_cast<KnownName*>(KnownAs(asked)) : nullptr;
  KnownName& k = !keep ? unkept : before ? *before : known[knownNext];
  if (keep && !before) {
    knownNext = (knownNext + 1) % kKnownNames;
    if (knownCount < kKnownNames) knownCount++;
  }
  k.asked = asked;
  k.found = found;
  k.present = present;
  k.probed = false;
  k.only = false;
  k.kind = DT_UNKNOWN;
  return k;
}

bool OutOfChildrensReach(const std::string& path);

// The kept answer k (from LookUp), to note more of what is learnt of it; null when k
// is not kept.
KnownName* Kept(const KnownName* k) { return k && k != &unkept ? const_cast<KnownName*>(k) : nullptr; }

// Notes the lstat of the name k found, once it has been asked; false when it is gone.
bool Probe(const KnownName* k, struct stat& st) {
  if (k->probed) {
    st = k->st;
    return true;
  }
  if (lstat(k->found.c_str(), &st) != 0) return false;
  if (KnownName* w = Kept(k)) {
    w->st = st;
    w->probed = true;
  }
  return true;
}

// What a start leaves known: names only where none of the running children may write.
void ForgetChildrensReach() {
  ForgetNamesBut([](const KnownName& k) { return OutOfChildrensReach(k.asked) && OutOfChildrensReach(k.found); });
}

// Whether what is learnt of path now may answer later lookups: not while a child at
// work may write there.
bool MayKeep(const std::string& path) { return running == 0 || OutOfChildrensReach(path); }

// The entry path names: one exact probe, then, only when that finds nothing, one
// read of the directory for the name in another letter case. Null when the
// directory cannot be read (the caller's own operation then tells why).
const KnownName* LookUp(const std::string& path) {
  bool keep = MayKeep(path);
  if (keep)
    if (const KnownName* k = KnownAs(path)) return k;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    KnownName& k = Remember(keep, path, path, true);
    k.probed = true;
    k.st = st;
    return &k;
  }
  std::string dir, name;
  SplitPath(path, dir, name);
  if (name.empty()) return nullptr;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return nullptr;
  std::string found;
  unsigned char kind = DT_UNKNOWN;
  while (struct dirent* e = readdir(d))
    if (SameName866(e->d_name, name.c_str())) {
      found = dir + e->d_name;
      kind = e->d_type;
      break;
    }
  closedir(d);
  if (found.empty()) return &Remember(keep, path, path, false);
  KnownName& k = Remember(keep, path, found, true);
  k.kind = kind;
  return &k;
}

// The program's code for errno after an operation on path.
ResultCode Code(int error, const std::string& path) {
  switch (error) {
    case ENOENT: {
      std::string dir, name;
      SplitPath(path, dir, name);
      return IsDirectory(dir) ? kErrFileNotFound : kErrPathNotFound;
    }
    case EACCES: case EPERM: case EROFS: case EISDIR:
    case ELOOP: case EEXIST: return kErrAccessDenied;  // a link refused, a name taken
    case ENXIO: return kErrNotRegular;                 // a FIFO no one writes, a device
    case EBADF: return kErrInvalidHandle;
    case ENOMEM: return kErrNoMemory;
    case ENOEXEC: return kErrInvalidFormat;
    case ENOSPC:   // no room left, or no free inode for a new file
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kErrWrite;
    default: return error;
  }
}

ResultCode WriteCode(int error) {
  switch (error) {
    case ENOSPC: case EIO: case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kErrWrite;
    default: return Code(error, "");
  }
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// ---- scratch directories and links ------------------------------------------------

struct ScratchDirectory {  // made by this run
  std::string prefix;       // its path as made, ending in "/"
  std::string name;         // its own name, "kelmoor.XXXXXX"
  int told;                 // running children that were handed it
  int lock;                 // the descriptor holding its lock; -1 none (one inside another)
};
std::vector<ScratchDirectory> scratchDirectories;

struct HeldDirectory {  // a directory this run holds, and the descriptor carrying the lock
  dev_t device;
  ino_t inode;
  int fd;
  pid_t holder;          // a forked copy of this process holds nothing
};
std::vector<HeldDirectory> heldDirectories;

// Whether path names an entry directly inside one of this run's scratch directories.
bool InScratch(const std::string& path) {
  std::string dir, name;
  SplitPath(path, dir, name);
  for (const ScratchDirectory& s : scratchDirectories)
    if (dir == s.prefix) return true;
  return false;
}

size_t SkipDotSlash(const std::string& path) {
  size_t at = 0;
  while (path.compare(at, 2, "./") == 0) at += 2;
  return at;
}

bool IsScratchName(const std::string& name) {
  for (const ScratchDirectory& s : scratchDirectories)
    if (s.name == name) return true;
  return false;
}

// Whether an argument names directory s, or a place in it other than a scratch
// directory inside it (which is then what it names).
bool Names(const std::string& argument, const ScratchDirectory& s) {
  for (size_t at = argument.find(s.name); at != std::string::npos; at = argument.find(s.name, at + 1)) {
    size_t after = at + s.name.size();
    if (after < argument.size() && argument[after] == '/') {
      size_t end = argument.find('/', after + 1);
      if (IsScratchName(argument.substr(after + 1, end == std::string::npos ? end : end - after - 1))) continue;
    }
    return true;
  }
  return false;
}

// Notes which scratch directories a started child was handed, in any spelling.
void NoteWhatChildWasTold(Child& c, const std::vector<std::string>& args) {
  c.told.clear();
  for (ScratchDirectory& s : scratchDirectories)
    for (const std::string& a : args)
      if (Names(a, s)) {
        s.told++;
        c.told.push_back(s.prefix);
        break;
      }
}

void ForgetWhatChildWasTold(Child& c) {
  for (const std::string& prefix : c.told)
    for (ScratchDirectory& s : scratchDirectories)
      if (s.prefix == prefix) s.told--;
  c.told.clear();
}

// Whether path lies in a scratch directory of this run that no running child was
// handed, nor any scratch directory holding it. Nobody else learns their random
// names, so nothing changes there meanwhile.
bool OutOfChildrensReach(const std::string& path) {
  bool own = false;
  size_t at = SkipDotSlash(path);
  for (const ScratchDirectory& s : scratchDirectories) {
    size_t from = SkipDotSlash(s.prefix), count = s.prefix.size() - from;
    if (path.compare(at, count, s.prefix, from, count) != 0) continue;
    if (s.told > 0) return false;
    own = true;
  }
  return own;
}

// Whether a link found in dir may be followed: where others may write (sticky,
// or writable by group or others) only a link of this user or of the
// directory's owner is, as the kernel's protected_symlinks rule has it.
bool MayFollow(const std::string& dir, const struct stat& link) {
  struct stat d;
  if (stat(dir.empty() ? "." : dir.c_str(), &d) != 0) return false;
  bool shared = (d.st_mode & (S_ISVTX | S_IWGRP | S_IWOTH)) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == d.st_uid;
}

// The flags that keep an open of path from going where others made it lead:
// no link in a scratch directory, none that MayFollow refuses, and a new file
// only where none was (so none appears behind the program's back). -1: refused.
// found: what the lookup of path has just learnt of it (null: nothing). Any change
// since then is caught by the open's flags, but a link is looked at afresh.
int GuardFlags(const std::string& path, int how, const KnownName* found) {
  std::string dir, name;
  SplitPath(path, dir, name);
  struct stat st;
  bool scratch = InScratch(path);
  bool create = how == kSysCreate || how == kSysCreateNew;
  bool absent = found && !found->present;
  if (found && found->probed && !S_ISLNK(found->st.st_mode)) st = found->st;
  else if (absent || lstat(path.c_str(), &st) != 0) return create ? O_EXCL | O_NOFOLLOW : O_NOFOLLOW;
  if (!S_ISLNK(st.st_mode)) return (scratch && how == kSysCreate) || how == kSysCreateNew ? -1 : O_NOFOLLOW;
  if (scratch || !MayFollow(dir, st)) return -1;
  return 0;  // a link that may be followed (a new file behind it is made without O_EXCL)
}


// ---- directory search ------------------------------------------------------------
// A wildcard search keeps its directory stream and pattern in the state itself,
// until a step finds nothing more or the caller ends it.

struct PosixSearch {  // what a SearchState's own bytes hold
  DIR* dir;           // null: nothing open
  int mask;
  unsigned char length;
  char pattern[kShortCapacity + 1];
};
static_assert(sizeof(PosixSearch) <= kSearchDataSize, "kSearchDataSize too small");

PosixSearch& SearchOf(SearchState& state) { return *reinterpret_cast<PosixSearch*>(state.sys); }

void CloseSearch(PosixSearch& s) {
  if (s.dir) closedir(s.dir);
  s.dir = nullptr;
}

uint32_t DosTime(time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return 0;
  return static_cast<uint32_t>(tm.tm_year - 80) << 25 | static_cast<uint32_t>(tm.tm_mon + 1) << 21 |
         static_cast<uint32_t>(tm.tm_mday) << 16 | static_cast<uint32_t>(tm.tm_hour) << 11 |
         static_cast<uint32_t>(tm.tm_min) << 5 | static_cast<uint32_t>(tm.tm_sec / 2);
}

// Fills state with the entry name of directory dirfd when the mask admits it.
bool Describe(int dirfd, const char* name, int mask, SearchState& state) {
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  struct stat st;
  int attributes;
  if (fstatat(dirfd, name, &st, 0) == 0) {  // links followed
    attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : S_ISREG(st.st_mode) ? kAttrArchive : kAttrSystem;
  } else if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    attributes = kAttrSystem;  // a dangling link
  } else {
    return false;              // gone meanwhile
  }
  if (name[0] == '.') attributes |= kAttrHidden;
  if ((mask & kAttrReadOnly) && faccessat(dirfd, name, W_OK, 0) != 0) attributes |= kAttrReadOnly;
  const int keptOut = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
  if (attributes & keptOut & ~mask) return false;
  state.name = Short(name, strlen(name));
  state.attribute = static_cast<unsigned char>(attributes);
  state.time = DosTime(st.st_mtime);
  state.size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return true;
}

// The same for the entry at path, named name in state; probed, when not null, is the
// path's lstat already made.
// Links are followed unless follow is false (in a scratch directory a link is no file).
bool DescribePath(const std::string& path, const std::string& name, int mask, SearchState& state,
                  const struct stat* probed, bool follow = true) {
  if (name == "." || name == "..") return false;
  struct stat st;
  int attributes;
  if (probed && (!S_ISLNK(probed->st_mode) || !follow)) {
    st = *probed;
    attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : S_ISREG(st.st_mode) ? kAttrArchive : kAttrSystem;
  } else if (!follow && lstat(path.c_str(), &st) == 0) {
    attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : S_ISREG(st.st_mode) ? kAttrArchive : kAttrSystem;
  } else if (follow && stat(path.c_str(), &st) == 0) {
    attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : S_ISREG(st.st_mode) ? kAttrArchive : kAttrSystem;
  } else if (lstat(path.c_str(), &st) == 0) {
    attributes = kAttrSystem;  // a dangling link
  } else {
    return false;
  }
  if (name[0] == '.') attributes |= kAttrHidden;
  if ((mask & kAttrReadOnly) && access(path.c_str(), W_OK) != 0) attributes |= kAttrReadOnly;
  const int keptOut = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
  if (attributes & keptOut & ~mask) return false;
  state.name = Short(name.data(), name.size());
  state.attribute = static_cast<unsigned char>(attributes);
  state.time = DosTime(st.st_mtime);
  state.size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return true;
}

// An entry of an enumeration: its kind comes from the directory itself where the file
// system tells it, since asking for the status of every entry cost more than all the
// rest of a pass over a listed area. The program reads only the found name; the time
// and the size are then 0. Links, and entries of unknown kind, are asked as above. The
// read-only bit costs a system call per entry: it is asked only when the mask holds it.
bool DescribeEntry(int dirfd, const struct dirent* e, int mask, SearchState& state) {
  int attributes;
  switch (e->d_type) {
    case DT_REG: attributes = kAttrArchive; break;
    case DT_DIR: attributes = kAttrDirectory; break;
    case DT_LNK: case DT_UNKNOWN: return Describe(dirfd, e->d_name, mask, state);
    default: attributes = kAttrSystem;
  }
  const char* name = e->d_name;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  if (name[0] == '.') attributes |= kAttrHidden;
  const int keptOut = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
  if (attributes & keptOut & ~mask) return false;
  if ((mask & kAttrReadOnly) && faccessat(dirfd, name, W_OK, 0) != 0) attributes |= kAttrReadOnly;
  state.name = Short(name, strlen(name));
  state.attribute = static_cast<unsigned char>(attributes);
  state.time = 0;
  state.size = 0;
  return true;
}

ResultCode Step(PosixSearch& s, SearchState& state) {
  while (struct dirent* e = readdir(s.dir))
    if (MatchesDosPattern(s.pattern, e->d_name) && DescribeEntry(dirfd(s.dir), e, s.mask, state))
      return 0;
  return kErrNoMoreFiles;
}

// ---- the lock of a file other runs write too (the log) --------------------------------
// A run writing line after line keeps the lock between them rather than taking and
// dropping it for each. It is let go for real before anything that may take long (a
// program start or a wait for one, unless a begun line holds it, which then keeps it
// to the line's end as always; the open of another file; a directory read or a wait
// for a directory), at the file's close, and when another run waits for it. A run
// that waits says so first with a record lock on one byte far behind the text (the
// knock), kept until it has the lock; the holder looks for a knock every kLingerLines
// lines or kLingerTime, so the other run waits about as long as for one line, and the
// lock goes from one run to the other in turn instead of to whoever asks first.

enum { kLingerLines = 32 };
const long kLingerTime = 2 * 1000 * 1000;  // nanoseconds
const off_t kKnockByte = 0x7FFFFFFF;

int lockedFile = -1;         // the descriptor whose lock this run has taken; -1 none
bool lockIdle = false;       // its lines are all written out: it is kept only to save a lock
int linesUnlooked = 0;       // lines ended since the last look for a knock
struct timespec lookedAt;

long NanosecondsSince(const struct timespec& then) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - then.tv_sec) * 1000000000L + (now.tv_nsec - then.tv_nsec);
}

#ifdef F_OFD_GETLK
// The record of the knock: the one byte far behind the log's text.
struct flock KnockRecord(short type) {
  struct flock knock;
  memset(&knock, 0, sizeof knock);
  knock.l_type = type;
  knock.l_whence = SEEK_SET;
  knock.l_start = kKnockByte;
  knock.l_len = 1;
  return knock;
}
#endif

// Takes (F_WRLCK, waiting) or drops (F_UNLCK) this run's knock on fd.
void Knock(int fd, short how) {
#ifdef F_OFD_SETLKW
  struct flock knock = KnockRecord(how);
  while (fcntl(fd, F_OFD_SETLKW, &knock) != 0 && errno == EINTR) {
  }
#else
  (void)fd;
  (void)how;
#endif
}

// Whether another run knocks on fd; where no knock can be seen, always.
bool SomeoneKnocks(int fd) {
#ifdef F_OFD_GETLK
  struct flock knock = KnockRecord(F_WRLCK);
  return fcntl(fd, F_OFD_GETLK, &knock) != 0 || knock.l_type != F_UNLCK;
#else
  (void)fd;
  return true;
#endif
}

// Lets go of a lock kept between lines; nothing while a line holds it.
void LetGoOfIdleLock() {
  if (lockedFile < 0 || !lockIdle) return;
  flock(lockedFile, LOCK_UN);
  lockedFile = -1;
  lockIdle = false;
}

// ---- starting programs ----------------------------------------------------------------

// The signal that asked the run to stop (0: none), set by the handler or by a wait
// that took the signal itself.
volatile sig_atomic_t stopSignal = 0;

// What a child's signals start as: the signals this process does not ignore are
// set to their default in the child before its program runs, as they would be
// anyway; naming them spares the child asking for each one first. Read again
// whenever this program sets a signal's handling (CatchStopSignals, and the
// handler of a child's end), and in a forked copy. Every child also leads a process
// group of its own, to end it and all it started by, and has no controlling terminal
// to prompt on: where the run has one, the child leads a session of its own; where it
// has none (cron, systemd, a pipe) its children cannot get one either, and a session
// per child would cost a scheduler group each (Linux's autogroups: an eighth more
// time at JOBS 8). Its standard input is the null device.
posix_spawnattr_t spawnSignals;
posix_spawn_file_actions_t spawnFiles;
bool spawnSignalsMade = false, spawnSignalsRead = false;
int handledSignals[NSIG];  // those this program handles: a started child resets them first
int handledCount = 0;
bool childLeadsSession = false;
sigset_t childMask;     // the signal mask children start with (CatchChildEnds)
sigset_t stopsCaught;   // the stop signals this program's handler takes (none ignored)

#ifdef POSIX_SPAWN_SETSID
const short kOwnSession = POSIX_SPAWN_SETSID;
#else
const short kOwnSession = POSIX_SPAWN_SETPGROUP;  // a group of its own at least
#endif

bool HasTerminal() {
  int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty < 0) return false;
  close(tty);
  return true;
}

void ReadSpawnSignals() {
  if (spawnSignalsMade) {
    posix_spawnattr_destroy(&spawnSignals);
    posix_spawn_file_actions_destroy(&spawnFiles);
  }
  spawnSignalsMade = spawnSignalsRead = true;
  posix_spawnattr_init(&spawnSignals);
  sigset_t reset;
  sigfillset(&reset);  // the C library's own signals stay out of it
  handledCount = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now;
    if (sigaction(signal, nullptr, &now) != 0) continue;
    if (now.sa_handler == SIG_IGN) sigdelset(&reset, signal);
    else if (now.sa_handler != SIG_DFL) handledSignals[handledCount++] = signal;
  }
  posix_spawnattr_setsigdefault(&spawnSignals, &reset);
  posix_spawnattr_setsigmask(&spawnSignals, &childMask);
  posix_spawnattr_setpgroup(&spawnSignals, 0);
  childLeadsSession = HasTerminal();
  short group = childLeadsSession ? kOwnSession : POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&spawnSignals,
                           static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | group));
  posix_spawn_file_actions_init(&spawnFiles);
  posix_spawn_file_actions_addopen(&spawnFiles, 0, "/dev/null", O_RDONLY, 0);
}

// A child's end is waited for as a signal: SIGCHLD stays blocked from the first start
// on, so it never interrupts the program's work (a handler run at every child's end
// cost JOBS runs time), and the wait takes it with sigtimedwait. Its handler does
// nothing; it is there so that no system discards the signal as ignored (and, where
// there is no sigtimedwait, so that it ends pselect). Children start with the mask
// the program had before.
void OnChildEnd(int) {}
void InForkedCopy() { spawnSignalsRead = false; }  // it may have a terminal of its own
bool childSignalCaught = false;

void CatchChildEnds() {
  if (childSignalCaught) return;
  struct sigaction act;
  memset(&act, 0, sizeof act);
  act.sa_handler = OnChildEnd;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &act, nullptr);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, &childMask);
  sigdelset(&childMask, SIGCHLD);
  pthread_atfork(nullptr, nullptr, InForkedCopy);
  childSignalCaught = true;
  spawnSignalsRead = false;
}

// The limits a child starts with are the parent's at the moment of the start: the
// soft ones are lowered for it and put back at once, with nothing written between.
// A child never dumps core (into the area or the current directory); a dearchiver
// writes no file beyond its bound (the write past it fails, SIGXFSZ ends it).
struct rlimit ownCore, ownFileSize;
bool ownLimitsRead = false, coreLowered = false, sizeLowered = false;

// Whether a child's soft limit must come down from own to to: unless it is as low already.
bool MustLower(const struct rlimit& own, rlim_t to) { return own.rlim_cur == RLIM_INFINITY || own.rlim_cur > to; }

// Lowers the soft limit of resource to to where it must; lowered tells.
bool Lower(int resource, const struct rlimit& own, rlim_t to, bool& lowered) {
  lowered = false;
  if (!MustLower(own, to)) return true;
  struct rlimit lower = own;
  lower.rlim_cur = to;
  lowered = setrlimit(resource, &lower) == 0;
  return lowered;
}

void RestoreLimits() {
  if (coreLowered) setrlimit(RLIMIT_CORE, &ownCore);
  if (sizeLowered) setrlimit(RLIMIT_FSIZE, &ownFileSize);
  coreLowered = sizeLowered = false;
}

// The program's own limits, read once; false (errno tells) when they cannot be.
bool ReadOwnLimits() {
  if (!ownLimitsRead)
    ownLimitsRead = getrlimit(RLIMIT_CORE, &ownCore) == 0 && getrlimit(RLIMIT_FSIZE, &ownFileSize) == 0;
  return ownLimitsRead;
}

ResultCode LowerLimits(const ChildLimits& limits) {
  if (!ReadOwnLimits()) return Code(errno, "");
  bool fits = Lower(RLIMIT_CORE, ownCore, 0, coreLowered) &&
              (limits.fileSize <= 0 ||
               Lower(RLIMIT_FSIZE, ownFileSize, static_cast<rlim_t>(limits.fileSize), sizeLowered));
  if (fits) return 0;
  ResultCode code = Code(errno, "");
  RestoreLimits();
  return code;  // not started unbounded
}

// A child's argv: path and args as they are, then null (pointers into both).
std::vector<char*> ArgvOf(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts path with args through posix_spawn, which reports a failed exec as its
// own result; 0 with the child's id, else the program's code for why not.
// own: RunProgram's child, which may write anywhere; a started one is told where.
ResultCode Spawn(const std::string& path, const std::vector<std::string>& args, const ChildLimits& limits,
                 pid_t& child, bool own) {
  std::vector<char*> argv = ArgvOf(path, args);
  if (own) ForgetNames();  // whatever the child writes must be seen afresh (StartProgram: ForgetChildrensReach)
  WriteOutConsole();  // its output comes after the line begun
  LetGoOfIdleLock();  // the child may run long
  CatchChildEnds();
  if (!spawnSignalsRead) ReadSpawnSignals();
  ResultCode lowered = LowerLimits(limits);
  if (lowered != 0) return lowered;
  int error = posix_spawn(&child, path.c_str(), &spawnFiles, &spawnSignals, argv.data(), environ);
  RestoreLimits();
  return error == 0 ? 0 : Code(error, path);
}

// ---- the starter: children started beside the run's own work ------------------------
// A start holds whoever makes it until the child has its program (vfork and exec: a
// tenth of a millisecond and more, most of what a run side by side does itself). So
// StartProgram hands it to a thread of its own and goes on. What a start gave is
// taken at each look at the children (TakeMadeStarts): the child's process, or an end
// with the start's code when it failed (the starter then wakes the wait with SIGCHLD).
// An ended process not known yet is a child whose start is still being made: the
// look waits for every start handed over (SettleStarts), as do the stop and the
// program's own waited-for start. That thread makes the child with vfork rather than
// posix_spawn, so that the child's limits are set in the child alone: lowered for the
// whole process, they would bound the run's own writes.
struct StartOrder {
  std::string path;
  std::vector<std::string> args;
  std::vector<char*> argv;     // path, args, null
  struct rlimit core, fileSize;
  bool lowerCore, lowerFileSize;
  int handled[NSIG];           // the signals to reset, as ReadSpawnSignals found them
  int handledCount;
  bool ownSession;
  sigset_t mask;               // what the child's signal mask starts as
  pid_t pid;                   // made: the child
  int error;                   // errno of a start that failed, else 0
  bool made;                   // under startLock: pid or error tells
};

pthread_mutex_t startLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t startAsked = PTHREAD_COND_INITIALIZER, startMade = PTHREAD_COND_INITIALIZER;
std::vector<StartOrder*> startQueue;  // under startLock, as startsAsked and startsMade
long startsAsked = 0, startsMade = 0;
bool starterRuns = false;             // the rest is the program's own thread's
pthread_t programThread;              // the one that starts children and waits for them
int unsettled = 0;                    // children whose start is not settled yet

// The child, between vfork and its program: only system calls, on what o holds, and
// its error where the starter reads it. Signals stay blocked (the starter's mask)
// until the handlers it shares with this program are reset.
[[noreturn]] void BecomeProgram(const StartOrder& o, volatile int* error) {
  for (int i = 0; i < o.handledCount; ++i) signal(o.handled[i], SIG_DFL);
  int input = open("/dev/null", O_RDONLY);
  bool ready = input >= 0 && (input == 0 || (dup2(input, 0) == 0 && close(input) == 0)) &&
               (o.ownSession ? setsid() >= 0 : setpgid(0, 0) == 0) &&
               (!o.lowerCore || setrlimit(RLIMIT_CORE, &o.core) == 0) &&
               (!o.lowerFileSize || setrlimit(RLIMIT_FSIZE, &o.fileSize) == 0) &&
               sigprocmask(SIG_SETMASK, &o.mask, nullptr) == 0;
  if (ready) execve(o.path.c_str(), o.argv.data(), environ);
  *error = errno != 0 ? errno : ENOEXEC;
  _exit(127);
}

void MakeChild(StartOrder& o) {
  volatile int error = 0;
  pid_t pid = vfork();
  if (pid == 0) BecomeProgram(o, &error);
  o.pid = 0;
  o.error = pid < 0 ? errno : error;
  if (pid < 0 || o.error == 0) {
    o.pid = pid < 0 ? 0 : pid;
    return;
  }
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {  // the child that failed is reaped here
  }
}

void* Starter(void*) {
  pthread_mutex_lock(&startLock);
  for (;;) {
    while (startQueue.empty()) pthread_cond_wait(&startAsked, &startLock);
    StartOrder* o = startQueue.front();
    startQueue.erase(startQueue.begin());
    pthread_mutex_unlock(&startLock);
    MakeChild(*o);
    pthread_mutex_lock(&startLock);
    o->made = true;
    ++startsMade;
    pthread_cond_signal(&startMade);
    if (o->error != 0) pthread_kill(programThread, SIGCHLD);  // no end of its own comes
  }
}

void SettleStarts();

// A forked copy of the program has no starter: it makes its own when it starts a child.
// (Where vfork is a fork, as under a thread checker, the starter's own forks pass.)
bool InProgramThread() { return pthread_equal(pthread_self(), programThread) != 0; }
void BeforeFork() {
  if (!InProgramThread()) return;
  SettleStarts();
  pthread_mutex_lock(&startLock);
}
void AfterFork() {
  if (InProgramThread()) pthread_mutex_unlock(&startLock);
}
void InForkedStarter() {
  if (!InProgramThread()) return;
  pthread_mutex_unlock(&startLock);
  startQueue.clear();
  startsAsked = startsMade = 0;
  starterRuns = false;
}

// The starter runs with every signal blocked: they are this program's to take.
bool RunStarter() {
  if (starterRuns) return true;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t thread;
  starterRuns = pthread_create(&thread, nullptr, Starter, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!starterRuns) return false;
  pthread_detach(thread);
  programThread = pthread_self();
  static bool forkSeen = false;
  if (!forkSeen) pthread_atfork(BeforeFork, AfterFork, InForkedStarter);
  forkSeen = true;
  return true;
}

// The order for a child of path with args, its limits and signals those of the moment.
StartOrder* OrderStart(const std::string& path, const std::vector<std::string>& args,
                       const ChildLimits& limits, ResultCode& code) {
  code = 0;
  if (!ReadOwnLimits()) {
    code = Code(errno, "");
    return nullptr;
  }
  StartOrder* o = new StartOrder;
  o->path = path;
  o->args = args;
  o->argv = ArgvOf(o->path, o->args);
  o->core = ownCore;
  o->core.rlim_cur = 0;
  o->lowerCore = MustLower(ownCore, 0);
  o->fileSize = ownFileSize;
  rlim_t bound = static_cast<rlim_t>(limits.fileSize);
  o->lowerFileSize = limits.fileSize > 0 && MustLower(ownFileSize, bound);
  if (o->lowerFileSize) o->fileSize.rlim_cur = bound;
  memcpy(o->handled, handledSignals, sizeof o->handled);
  o->handledCount = handledCount;
  o->ownSession = childLeadsSession;
  o->mask = childMask;
  o->pid = 0;
  o->error = 0;
  o->made = false;
  return o;
}

void HandOver(StartOrder* o) {
  pthread_mutex_lock(&startLock);
  startQueue.push_back(o);
  ++startsAsked;
  pthread_cond_signal(&startAsked);
  pthread_mutex_unlock(&startLock);
  ++unsettled;
}

void ForgetWhatChildWasTold(Child& c);

// What the starts made so far gave: each such child has its process, or has ended
// with the start's code (then true).
bool TakeMadeStarts() {
  bool failed = false;
  if (unsettled == 0) return false;
  pthread_mutex_lock(&startLock);
  for (int i = 0; i < childCount; ++i) {
    Child& c = children[i];
    StartOrder* o = c.order;
    if (!o || !o->made) continue;
    c.order = nullptr;
    --unsettled;
    c.pid = o->pid;
    if (o->error != 0) {
      c.end = Code(o->error, o->path);
      c.ended = failed = true;
      --running;
      ForgetWhatChildWasTold(c);
    }
    delete o;
  }
  pthread_mutex_unlock(&startLock);
  return failed;
}

// Waits until every start handed over is made, and takes what they gave.
void SettleStarts() {
  if (unsettled == 0) return;
  pthread_mutex_lock(&startLock);
  while (startsMade < startsAsked) pthread_cond_wait(&startMade, &startLock);
  pthread_mutex_unlock(&startLock);
  TakeMadeStarts();
}

// ---- the wait for children, their time limits, and the stop ---------------------------
// Ending a child: TERM to its process group (and CONT, should it be stopped), then,
// after kGraceSeconds, KILL. Once the child itself has ended, whatever it left running
// in its group is killed before the child is reaped (while its group's id cannot be
// taken by another process). Each wait blocks the stop signals it waits for, looks at
// the children, and sleeps until SIGCHLD, a stop signal or the next deadline.

enum { kGraceSeconds = 2 };
bool endingAll = false;  // the run-time error stop or the program's end: every child ends

struct timespec Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

bool Reached(const struct timespec& now, const struct timespec& when) {
  return now.tv_sec > when.tv_sec || (now.tv_sec == when.tv_sec && now.tv_nsec >= when.tv_nsec);
}

struct timespec Later(const struct timespec& from, int32_t seconds) {
  struct timespec t = from;
  t.tv_sec += seconds;
  return t;
}

void Signal(const Child& c, int signal) {
  if (kill(-c.pid, signal) != 0) kill(c.pid, signal);  // no group of its own: the child alone
}

void EndChild(Child& c, ResultCode why, const struct timespec& now) {
  Signal(c, SIGTERM);
  Signal(c, SIGCONT);
  c.ending = c.timed = true;
  c.end = why;
  c.deadline = Later(now, kGraceSeconds);
}

// Reaps c, an ended child (a zombie, not reaped by anyone else, so its group is still
// its own), with whatever it left in its group killed; with zombie false, c is
// only taken as ended (reaped elsewhere, or gone).
void Reap(Child& c, bool zombie) {
  if (zombie) {
    kill(-c.pid, SIGKILL);
    int status;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  c.ended = true;
  --running;
  ForgetWhatChildWasTold(c);
}

// Whether c has ended; if so it is reaped.
bool ReapIfEnded(Child& c) {
  siginfo_t info;
  info.si_pid = 0;
  int looked;
  while ((looked = waitid(P_PID, static_cast<id_t>(c.pid), &info, WEXITED | WNOHANG | WNOWAIT)) != 0 &&
         errno == EINTR) {
  }
  if (looked == 0 && info.si_pid == 0) return false;  // still running
  Reap(c, looked == 0);
  return true;
}

// Reaps the children that have ended, asking for any ended one rather than for each
// in turn (one call when none has ended); whether one was reaped. each is set when
// that cannot tell: an ended process that is none of the table's, or no child at all
// while the table has some (reaped elsewhere); then each is asked for itself. (One
// reaped elsewhere while others run is so taken once they have ended.)
bool ReapEnded(bool& each) {
  bool reaped = false, settled = false;
  each = false;
  for (;;) {
    siginfo_t info;
    info.si_pid = 0;
    int looked;
    while ((looked = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT)) != 0 && errno == EINTR) {
    }
    if (looked != 0) {
      each = running > 0;
      break;
    }
    if (info.si_pid == 0) break;  // none has ended
    Child* c = nullptr;
    for (int i = 0; i < childCount && !c; ++i)
      if (!children[i].ended && !children[i].order && children[i].pid == info.si_pid) c = &children[i];
    if (!c && unsettled > 0 && !settled) {  // a child whose start is still being made
      SettleStarts();
      settled = true;
      continue;
    }
    if (!c) {
      each = true;
      break;
    }
    Reap(*c, true);
    reaped = true;
  }
  return reaped;
}

// Whether a child whose start is still being made is past its time.
bool StartPastItsTime(const struct timespec& now) {
  for (int i = 0; unsettled > 0 && i < childCount; ++i)
    if (children[i].order && children[i].timed && Reached(now, children[i].deadline)) return true;
  return false;
}

// One look at the children: those that ended are reaped; on a stop every one still
// running is ended, and so is each past its time. next is the nearest deadline
// (timed false: none). True when one was reaped.
bool LookAtChildren(struct timespec& next, bool& timed) {
  struct timespec now = Now();
  timed = false;
  ResultCode stop = stopSignal != 0 || endingAll ? kErrStopped : 0;
  if (stop != 0 || StartPastItsTime(now)) SettleStarts();  // a child to end must have its process
  bool failed = TakeMadeStarts();
  bool each;
  bool reaped = ReapEnded(each) || failed;
  for (int i = 0; i < childCount; ++i) {
    Child& c = children[i];
    if (c.ended) continue;
    if (c.order) {  // its start still being made: its deadline counts all the same
      if (c.timed && (!timed || Reached(next, c.deadline))) {
        next = c.deadline;
        timed = true;
      }
      continue;
    }
    if (each && ReapIfEnded(c)) {
      reaped = true;
      continue;
    }
    if (!c.ending && stop != 0) EndChild(c, stop, now);
    else if (!c.ending && c.timed && Reached(now, c.deadline)) EndChild(c, kErrTimeLimit, now);
    else if (c.ending && !c.killed && Reached(now, c.deadline)) {
      Signal(c, SIGKILL);
      c.killed = true;
    }
    if (c.timed && !c.killed && (!timed || Reached(next, c.deadline))) {
      next = c.deadline;
      timed = true;
    }
  }
  if (reaped) ForgetNames();  // a child's end: every name is seen afresh
  return reaped;
}

// Sleeps until SIGCHLD or a stop signal comes (waited: both, blocked), or pause has
// passed (null: no limit). A stop signal taken here is recorded as its handler would.
void Sleep(const sigset_t& waited, const sigset_t& old, const struct timespec* pause) {
#if defined(_POSIX_REALTIME_SIGNALS) && _POSIX_REALTIME_SIGNALS > 0
  (void)old;
  int got = sigtimedwait(&waited, nullptr, pause);
  if (got > 0 && got != SIGCHLD && stopSignal == 0) stopSignal = got;
#else
  sigset_t during = old;  // the handlers run in pselect and end it
  for (int signal = 1; signal < NSIG; ++signal)
    if (sigismember(&waited, signal)) sigdelset(&during, signal);
  pselect(0, nullptr, nullptr, nullptr, pause, &during);
#endif
}

// Waits until a child ends or a deadline or a stop comes, and acts on it. An end
// that is there already is taken without the stop signals blocked: the mask is
// changed only to sleep. SIGCHLD stays blocked throughout, so an end that comes
// after the look still ends the sleep; a stop that came before the block is seen
// by its handler's mark, and then the look comes at once.
void WaitRound() {
  struct timespec next;
  bool timed;
  sig_atomic_t seen = stopSignal;
  if (LookAtChildren(next, timed)) return;
  sigset_t waited = stopsCaught, old;
  sigprocmask(SIG_BLOCK, &waited, &old);
  sigaddset(&waited, SIGCHLD);  // blocked already
  struct timespec pause = {0, 0}, now = Now();
  if (timed && !Reached(now, next)) {
    pause.tv_sec = next.tv_sec - now.tv_sec;
    pause.tv_nsec = next.tv_nsec - now.tv_nsec;
    if (pause.tv_nsec < 0) {
      pause.tv_nsec += 1000000000L;
      pause.tv_sec--;
    }
  }
  bool due = timed && pause.tv_sec == 0 && pause.tv_nsec == 0;
  if (stopSignal == seen && !due) Sleep(waited, old, timed ? &pause : nullptr);
  LookAtChildren(next, timed);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

Child& AddChild(pid_t pid, int tag, bool own, const ChildLimits& limits) {
  Child& c = children[childCount++];
  c.pid = pid;
  c.tag = tag;
  c.own = own;
  c.ended = c.ending = c.killed = false;
  c.timed = limits.seconds > 0;
  c.end = 0;
  if (c.timed) c.deadline = Later(Now(), limits.seconds);
  c.told.clear();
  c.order = nullptr;
  ++running;
  return c;
}

// The end of the child at index i, taken: 0, kErrTimeLimit or kErrStopped.
ResultCode TakeChild(int i, int& tag) {
  tag = children[i].tag;
  ResultCode end = children[i].end;
  std::swap(children[i], children[--childCount]);
  return end;
}

int StartedChildren() {
  int n = 0;
  for (int i = 0; i < childCount; ++i)
    if (!children[i].own) ++n;
  return n;
}

// Ends every running child and waits until each has ended (the run-time error stop,
// the program's end): they are outside the terminal's process group, so nobody else
// would end them.
void EndChildren() {
  SettleStarts();
  endingAll = true;
  while (running > 0) WaitRound();
  childCount = 0;
}

void WriteOut(int fd, const char* text, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, text, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    count -= static_cast<size_t>(n);
  }
}

// The console's text. A terminal gets every line at its end, in one write; standard
// output that is no terminal (a pipe, a file) gets it when the buffer is nearly full,
// and always before a program starts or is waited for, at a stop and at the end, so a
// started program's output still comes after the line begun before it.
char consoleLine[8192];
size_t consoleFilled = 0;
bool consoleIsTerminal = true;  // until SenseConsole has looked
enum { kConsoleRoom = 1024 };    // a line end leaves at least this much room, or writes out

}  // namespace

void WriteOutConsole() {
  size_t count = consoleFilled;
  consoleFilled = 0;
  WriteOut(1, consoleLine, count);
}

void SenseConsole() { consoleIsTerminal = isatty(1) != 0; }

// ---- layer helpers -----------------------------------------------------------------

void SetProgramArguments(int argc, char** argv) {
  arguments.clear();
  for (int i = 1; i < argc; i++)
    if (argv[i][0] != '\0') arguments.push_back(argv[i]);
}

bool MatchesWildcards(const std::string& pattern, const std::string& name) {
  return MatchesDosPattern(pattern.c_str(), name.c_str());
}

std::string ResolveName(const std::string& path) {
  if (path.empty()) return path;
  const KnownName* k = LookUp(path);
  return k ? k->found : path;
}

// ---- directory search ------------------------------------------------------------------

ResultCode FindFirstEntry(const ShortString& pattern, int mask, SearchState& state) {
  PosixSearch& s = SearchOf(state);
  s.dir = nullptr;
  std::string path = Text(pattern), dir, name;
  SplitPath(path, dir, name);
  if (name.empty() || name == "." || name == "..") return IsDirectory(dir) ? kErrFileNotFound : kErrPathNotFound;

  if (!HasWildcards(name)) {  // one name: nothing stays open
    const KnownName* k = LookUp(path);
    if (!k) return IsDirectory(dir) ? kErrFileNotFound : kErrPathNotFound;
    if (!k->present) return kErrFileNotFound;  // its directory was read
    std::string foundDir, foundName;
    SplitPath(k->found, foundDir, foundName);
    struct stat st;
    bool probed = Probe(k, st);  // kept for the open and the erase that follow
    return DescribePath(k->found, foundName, mask, state, probed ? &st : nullptr, !InScratch(k->found))
               ? 0 : kErrFileNotFound;
  }

  LetGoOfIdleLock();  // the first read of a big directory takes a while
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return Code(errno, dir.empty() ? "./" : dir + ".");
  s.dir = d;
  s.mask = mask;
  s.length = static_cast<unsigned char>(name.size());
  memcpy(s.pattern, name.c_str(), name.size() + 1);
  if (Step(s, state) == 0) return 0;
  CloseSearch(s);
  return kErrFileNotFound;
}

ResultCode FindNextEntry(SearchState& state) {
  PosixSearch& s = SearchOf(state);
  if (!s.dir) return kErrNoMoreFiles;
  ResultCode r = Step(s, state);
  if (r != 0) CloseSearch(s);
  return r;
}

void EndSearch(SearchState& state) { CloseSearch(SearchOf(state)); }

// ---- programs, erasing, the stop ----------------------------------------------------------

// The arguments are the child's argv as they are: nothing is joined or split.
static std::vector<std::string> Argv(const ArgumentList& arguments) {
  std::vector<std::string> args;
  for (int i = 1; i <= arguments.count; i++) args.push_back(Text(Argument(arguments, i)));
  return args;
}

ResultCode RunProgram(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits) {
  std::string path = Text(program);
  if (path.empty()) return kErrFileNotFound;
  SettleStarts();  // nothing started beside while limits are lowered for this one
  pid_t child;
  ResultCode code = Spawn(path, Argv(arguments), limits, child, true);
  if (code != 0) return code;
  AddChild(child, -1, true, limits);
  for (;;) {  // started children that end meanwhile keep their ends for WaitForChild
    for (int i = 0; i < childCount; ++i) {
      int tag;
      if (children[i].own && children[i].ended) return TakeChild(i, tag);
    }
    WaitRound();
  }
}

ResultCode StartProgram(const ShortString& program, const ArgumentList& arguments, int tag,
                        const ChildLimits& limits) {
  std::string path = Text(program);
  if (path.empty()) return kErrFileNotFound;
  if (StartedChildren() >= kChildCapacity) return kErrNoMemory;
  std::vector<std::string> args = Argv(arguments);
  WriteOutConsole();  // its output comes after the line begun
  CatchChildEnds();
  if (!spawnSignalsRead) ReadSpawnSignals();
  ResultCode code = 0;
  pid_t child = 0;
  StartOrder* order = nullptr;
  if (RunStarter()) order = OrderStart(path, args, limits, code);
  else code = Spawn(path, args, limits, child, false);  // no thread to spare: started here
  if (code != 0) return code;
  Child& c = AddChild(child, tag, false, limits);
  c.order = order;
  NoteWhatChildWasTold(c, args);
  ForgetChildrensReach();  // whatever it writes must be seen afresh
  if (order) HandOver(order);
  return 0;
}

ResultCode WaitForChild(int& tag) {
  WriteOutConsole();
  LetGoOfIdleLock();
  TakeMadeStarts();  // a start that failed is an end to take
  for (;;) {
    bool alive = false;
    for (int i = 0; i < childCount; ++i) {
      if (children[i].own) continue;
      if (children[i].ended) return TakeChild(i, tag);
      alive = true;
    }
    if (!alive) return kErrNoChildren;
    WaitRound();
  }
}

ResultCode EraseFile(const ShortString& name) {
  std::string asked = Text(name);
  const KnownName* k = asked.empty() ? nullptr : LookUp(asked);
  if (k && !k->present) return kErrFileNotFound;  // its directory was read
  std::string path = k ? k->found : asked;
  struct stat st;
  if (k && k->probed) st = k->st;
  else if (k && k->kind != DT_UNKNOWN) st.st_mode = k->kind == DT_DIR ? S_IFDIR : 0;  // as the read found it
  else if (lstat(path.c_str(), &st) != 0) st.st_mode = 0;
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  bool only = k && k->only;  // a whole read found no other spelling: none is left
  std::string dir, last;
  SplitPath(path, dir, last);
  ForgetDirectory(dir);
  if (unlink(path.c_str()) != 0) return Code(errno, path);
  if (only) Remember(MayKeep(asked), asked, asked, false);
  return 0;
}

// ---- scratch directories, locks, identity ---------------------------------------------------

namespace {

// Removes what directory fd holds, directories too, never following a link; keep, when
// given, is left in fd itself.
ResultCode EmptyDirectory(int fd, int depth, const char* keep = nullptr) {
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return Code(errno, "");
  }
  ResultCode result = 0;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    if (keep && strcmp(e->d_name, keep) == 0) continue;
    if (unlinkat(dirfd(d), e->d_name, 0) == 0) continue;
    int sub = depth < 16 ? openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    ResultCode r = sub < 0 ? Code(errno, "") : EmptyDirectory(sub, depth + 1);
    if (r == 0 && unlinkat(dirfd(d), e->d_name, AT_REMOVEDIR) != 0) r = Code(errno, "");
    if (result == 0) result = r;
  }
  closedir(d);
  return result;
}

// ---- the scratch directories of runs that have ended ---------------------------------------
// A scratch directory made beside those of other runs (not inside one of this run's
// own, where it goes with its parent) is held by its run for as long as it exists: a
// lock on the directory, taken right after it is made, and only then the marker file
// written in it, naming this machine. The system lets the lock go when the run ends,
// however it ends. So a directory named like one, of this user, whose lock can be
// taken and whose marker names this machine belongs to a run that has ended, and is
// removed. One without a marker is being made this moment, or its run ended before
// it was marked: it goes only once it is empty and an hour old. A link is never
// followed, and a file system whose locks fail here marks nothing, so nothing of it
// is taken for dead.

const char kScratchMarker[] = "kelmoor.run";
const time_t kUnmarkedAge = 3600;  // seconds

std::string MachineName() {
  char host[256];
  if (gethostname(host, sizeof host) != 0) return "";
  host[sizeof host - 1] = '\0';
  return host;
}

// Takes the lock of the directory just made at path and marks it: the descriptor
// holding the lock, or -1 when none can be had (the directory is then left unmarked).
int HoldScratch(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  int locked;
  while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    close(fd);
    return -1;
  }
  int marker = openat(fd, kScratchMarker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (marker >= 0) {
    std::string line = MachineName() + "\n";
    WriteOut(marker, line.data(), line.size());
    close(marker);
  }
  return fd;
}

bool LooksLikeScratch(const char* name) {  // "kelmoor." and the six characters of mkdtemp
  if (strncmp(name, "kelmoor.", 8) != 0 || strlen(name) != 14) return false;
  for (const char* p = name + 8; *p; ++p)
    if (!((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) return false;
  return true;
}

enum Mark { kUnmarked, kMarkedHere, kMarkedElsewhere };

// The marker in directory fd: an empty one, cut before its line was written, is
// this machine's.
Mark MarkOf(int fd) {
  int marker = openat(fd, kScratchMarker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (marker < 0) return errno == ENOENT ? kUnmarked : kMarkedElsewhere;
  struct stat st;
  char text[257];
  ssize_t n = fstat(marker, &st) == 0 && S_ISREG(st.st_mode) ? read(marker, text, sizeof text - 1) : -1;
  close(marker);
  if (n < 0) return kMarkedElsewhere;
  text[n] = '\0';
  return n == 0 || std::string(text, strcspn(text, "\n")) == MachineName() ? kMarkedHere : kMarkedElsewhere;
}

bool HoldsNothing(int fd) {
  int inside = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = inside < 0 ? nullptr : fdopendir(inside);
  if (!d) {
    if (inside >= 0) close(inside);
    return false;
  }
  bool empty = true;
  while (struct dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) empty = false;
  closedir(d);
  return empty;
}

// Looks at the entry name of directory place: a dead scratch directory is removed,
// its marker last, so a removal cut short is found again; the directory itself only
// while the name still leads to the one looked at.
void SweepEntry(int place, const char* name) {
  int fd = openat(place, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // no directory, a link, or not this user's to read
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    Mark mark = MarkOf(fd);
    bool emptied;
    if (mark == kMarkedHere) {
      int inside = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      emptied = inside >= 0 && EmptyDirectory(inside, 0, kScratchMarker) == 0 && unlinkat(fd, kScratchMarker, 0) == 0;
    } else {
      emptied = mark == kUnmarked && time(nullptr) - st.st_mtime > kUnmarkedAge && HoldsNothing(fd);
    }
    struct stat now;
    if (emptied && fstatat(place, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino)
      unlinkat(place, name, AT_REMOVEDIR);
  }
  close(fd);
}

std::vector<std::string> sweptPlaces;  // once a run for each place: a big TMPDIR is read once

// Removes the scratch directories in place left by runs that have ended.
void SweepEndedRuns(const std::string& place) {
  for (const std::string& swept : sweptPlaces)
    if (swept == place) return;
  sweptPlaces.push_back(place);
  LetGoOfIdleLock();  // a big directory takes a while
  DIR* d = opendir(place.empty() ? "." : place.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d))
    if ((e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) && LooksLikeScratch(e->d_name)) SweepEntry(dirfd(d), e->d_name);
  closedir(d);
}

bool IsOwnScratch(const std::string& place) {
  for (const ScratchDirectory& s : scratchDirectories)
    if (s.prefix == place) return true;
  return false;
}

}  // namespace

ResultCode MakeScratchDirectory(const ShortString& parent, ShortString& made) {
  std::string place = Text(parent);
  std::string dir = place + "kelmoor.XXXXXX";
  std::vector<char> name(dir.begin(), dir.end());
  name.push_back('\0');
  ForgetNames();  // a new entry beside the names known
  bool inside = IsOwnScratch(place);  // goes with the directory holding it
  if (!inside) SweepEndedRuns(place);
  if (!mkdtemp(name.data())) return Code(errno, place + ".");
  std::string prefix = std::string(name.data()) + "/";
  if (prefix.size() > size_t(kShortCapacity)) {
    rmdir(name.data());
    return kErrNameTooLong;
  }
  std::string own = prefix.substr(place.size());
  own.pop_back();  // "kelmoor.XXXXXX"
  scratchDirectories.push_back({prefix, own, 0, inside ? -1 : HoldScratch(name.data())});
  made = Short(prefix.data(), prefix.size());
  return 0;
}

ResultCode RemoveScratchDirectory(const ShortString& made) {
  std::string prefix = Text(made);
  for (size_t i = 0; i < scratchDirectories.size(); i++)
    if (scratchDirectories[i].prefix == prefix) {
      int lock = scratchDirectories[i].lock;  // held until the directory is gone
      scratchDirectories.erase(scratchDirectories.begin() + static_cast<long>(i));
      ForgetNames();
      std::string dir = prefix.substr(0, prefix.size() - 1);
      // Mostly it is empty by now: the removal alone, which never follows a link.
      if (lock < 0 && rmdir(dir.c_str()) == 0) return 0;
      int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ResultCode r = fd < 0 ? Code(errno, prefix) : EmptyDirectory(fd, 0);
      if (fd >= 0 && rmdir(dir.c_str()) != 0 && r == 0) r = Code(errno, prefix);
      if (lock >= 0) close(lock);
      return r;
    }
  return 0;  // not one of ours: nothing to remove
}

namespace {

// The process holding a lock on the file of st, as /proc/locks tells it, with
// its program name: "process 1234 (kelmoor)"; empty when it cannot be told.
std::string LockHolder(const struct stat& st) {
  FILE* locks = fopen("/proc/locks", "re");
  if (!locks) return "";
  char line[512], wanted[64];
  snprintf(wanted, sizeof wanted, "%02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
           static_cast<unsigned long>(st.st_ino));
  long pid = -1;
  while (fgets(line, sizeof line, locks))
    if (const char* at = strstr(line, wanted)) {
      // "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE ..." : the number before the device
      const char* p = at;
      while (p > line && p[-1] == ' ') p--;
      while (p > line && p[-1] >= '0' && p[-1] <= '9') p--;
      long found = strtol(p, nullptr, 10);
      if (found > 0 && found != getpid()) {
        pid = found;
        break;
      }
    }
  fclose(locks);
  if (pid < 0) return "";
  char path[64], name[64] = "";
  snprintf(path, sizeof path, "/proc/%ld/comm", pid);
  if (FILE* comm = fopen(path, "re")) {
    if (fgets(name, sizeof name, comm)) name[strcspn(name, "\n")] = '\0';
    fclose(comm);
  }
  char text[160];
  snprintf(text, sizeof text, name[0] ? "process %ld (%s)" : "process %ld", pid, name);
  return text;
}

}  // namespace

ResultCode LockDirectory(const ShortString& directory, int seconds, DirectoryLock& lock,
                         ShortString& holder) {
  lock.held = false;
  holder = Short("", 0);
  std::string dir = Text(directory);
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Code(errno, dir.empty() ? "./" : dir + ".");
  struct stat here = {};
  if (fstat(fd, &here) == 0)
    for (const HeldDirectory& h : heldDirectories)
      if (h.device == here.st_dev && h.inode == here.st_ino && h.holder == getpid()) {
        // Held already: a duplicate of that descriptor shares its lock, and closing
        // the duplicate leaves the lock to the first hold.
        close(fd);
        int again = fcntl(h.fd, F_DUPFD_CLOEXEC, 0);
        if (again < 0) return Code(errno, dir);
        lock.held = true;
        lock.handle = again;
        return 0;
      }
  LetGoOfIdleLock();  // the holder may be waiting to write a line
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.held = true;
      lock.handle = fd;
      heldDirectories.push_back({here.st_dev, here.st_ino, fd, getpid()});
      return 0;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ResultCode r = Code(errno, dir);
      close(fd);
      return r;
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= seconds) break;
    struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  struct stat st;
  std::string who = fstat(fd, &st) == 0 ? LockHolder(st) : "";
  close(fd);
  holder = Short(who.data(), who.size());
  return kErrLocked;
}

void UnlockDirectory(DirectoryLock& lock) {
  if (!lock.held) return;
  int fd = static_cast<int>(lock.handle);
  for (size_t i = 0; i < heldDirectories.size(); i++)
    if (heldDirectories[i].fd == fd) heldDirectories.erase(heldDirectories.begin() + static_cast<long>(i));
  close(fd);  // the last descriptor of a hold lets the lock go
  lock.held = false;
}

bool SameFile(const ShortString& a, const ShortString& b) {
  struct stat sa, sb;
  std::string pa = ResolveName(Text(a)), pb = ResolveName(Text(b));
  if (pa.empty() || pb.empty() || stat(pa.c_str(), &sa) != 0 || stat(pb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CaseTwins(const ShortString& name, ShortString& first, ShortString& second) {
  std::string path = Text(name), dir, last;
  SplitPath(path, dir, last);
  if (last.empty()) return false;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  std::vector<std::string> found;
  unsigned char kind = DT_UNKNOWN;
  while (struct dirent* e = readdir(d))
    if (SameName866(e->d_name, last.c_str())) {
      found.push_back(dir + e->d_name);
      kind = e->d_type;
    }
  closedir(d);
  // The read answers the lookups of the name that follow in the same step.
  bool keep = MayKeep(path);
  if (found.empty()) Remember(keep, path, path, false);
  if (found.size() == 1) {
    KnownName& k = Remember(keep, path, found[0], true);
    k.kind = kind;
    k.only = true;
  }
  if (found.size() < 2) return false;
  std::sort(found.begin(), found.end());
  first = Short(found[0].data(), found[0].size());
  second = Short(found[1].data(), found[1].size());
  return true;
}

// A stopped run leaves no scratch directory behind.
static void RemoveScratchDirectories() {
  while (!scratchDirectories.empty()) {
    std::string last = scratchDirectories.back().prefix;
    RemoveScratchDirectory(Short(last.data(), last.size()));
  }
}

[[noreturn]] void RunError(ResultCode code) {
  char message[96];
  int n = RunErrorLead(code, message);
  n += snprintf(message + n, sizeof message - static_cast<size_t>(n), "%0*lX.",
                static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(__builtin_return_address(0))));
  RecordStop(message, n);  // the log's line ends with it; every file is written out
  EndChildren();           // before their scratch directories go
  RemoveScratchDirectories();
  WriteOutConsole();
  WriteOut(1, message, static_cast<size_t>(n));
  WriteOut(1, "\n", 1);
  _exit(code & 255);
}

// ---- a stop asked for by a signal ------------------------------------------------------------

namespace {
void OnStopSignal(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}
}  // namespace

void CatchStopSignals() {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  sigemptyset(&stopsCaught);
  for (int signal : signals) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // nohup and the like
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = OnStopSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;  // a wait for children takes them in its own way
    sigaction(signal, &act, nullptr);
    sigaddset(&stopsCaught, signal);  // an ignored one is never waited for: it stays ignored
  }
  spawnSignalsRead = false;
}

int StopRequest() { return stopSignal != 0 ? 128 + stopSignal : 0; }

[[noreturn]] void EndProgram(ResultCode code) {
  WriteOutConsole();
  FlushOpenFiles();
  EndChildren();
  RemoveScratchDirectories();
  _exit(code & 255);
}

// ---- raw file services ---------------------------------------------------------------------

ResultCode SysOpen(const ShortString& name, int how, SysHandle& handle) {
  LetGoOfIdleLock();  // what the file is opened for may take long (a copy, a list read)
  std::string asked = Text(name);
  if (asked.empty()) return kErrFileNotFound;
  const KnownName* k = LookUp(asked);
  bool create = how == kSysCreate || how == kSysCreateNew;
  struct stat probe;
  if (k && k->present && !create) Probe(k, probe);  // kept for what follows (GuardFlags asks it)
  KnownName found;
  if (k) found = *k;  // kept: a create forgets what was learnt
  std::string path = k ? found.found : asked;
  int flags = how == kSysRead ? O_RDONLY : how == kSysUpdate ? O_RDWR : how == kSysAppend ? O_RDWR | O_APPEND
            : how == kSysCreateNew ? O_RDWR | O_CREAT | O_APPEND : O_RDWR | O_CREAT | O_TRUNC;
  if (create) {  // a new entry may stand beside the names known there
    std::string dir, last;
    SplitPath(path, dir, last);
    ForgetDirectory(dir);
  }
  int guard = GuardFlags(path, how, k ? &found : nullptr);
  if (guard < 0) return kErrAccessDenied;
  // Non-blocking, so a FIFO cannot hold the run; it is refused below.
  int fd;
  do fd = open(path.c_str(), flags | guard | O_NONBLOCK | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return Code(errno, path);
  struct stat st;
  ResultCode refused = 0;
  if (fstat(fd, &st) != 0) refused = Code(errno, path);
  else if (S_ISDIR(st.st_mode)) refused = kErrAccessDenied;  // read-only opens of directories succeed here
  else if (!S_ISREG(st.st_mode)) refused = kErrNotRegular;
  else if (fcntl(fd, F_SETFL, flags & O_APPEND) != 0) refused = Code(errno, path);  // blocking from here
  if (refused != 0) {
    close(fd);
    return refused;
  }
  if (how != kSysRead && !create)
    if (KnownName* w = const_cast<KnownName*>(KnownAs(asked))) w->probed = false;  // its size and time change
  handle = fd;
  return 0;
}

ResultCode SysRead(SysHandle handle, void* buffer, int32_t count, int32_t& done) {
  done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = read(static_cast<int>(handle), p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EIO ? kErrRead : Code(errno, "");
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return 0;
}

ResultCode SysWrite(SysHandle handle, const void* buffer, int32_t count, int32_t& done) {
  done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = write(static_cast<int>(handle), p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WriteCode(errno);
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return 0;
}

ResultCode SysSeek(SysHandle handle, int32_t offset, int whence, int32_t& position) {
  int how = whence == kSeekSet ? SEEK_SET : whence == kSeekCurrent ? SEEK_CUR : SEEK_END;
  off_t at = lseek(static_cast<int>(handle), offset, how);
  if (at < 0) return Code(errno, "");
  position = at > INT32_MAX ? INT32_MAX : static_cast<int32_t>(at);
  return 0;
}

ResultCode SysTruncate(SysHandle handle) {
  off_t at = lseek(static_cast<int>(handle), 0, SEEK_CUR);
  if (at < 0 || ftruncate(static_cast<int>(handle), at) != 0) return Code(errno, "");
  return 0;
}

ResultCode SysClose(SysHandle handle) {
  if (static_cast<int>(handle) == lockedFile) lockedFile = -1;  // the close lets go of it
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) return Code(errno, "");
  return 0;
}

ResultCode SysLock(SysHandle handle) {
  int fd = static_cast<int>(handle);
  if (fd == lockedFile) {  // kept since the last line
    lockIdle = false;
    return 0;
  }
  LetGoOfIdleLock();
  Knock(fd, F_WRLCK);  // behind any other run that knocked first
  int error = 0;
  while (flock(fd, LOCK_EX) != 0 && (error = errno) == EINTR) error = 0;
  Knock(fd, F_UNLCK);
  if (error != 0) return Code(error, "");
  lockedFile = fd;
  lockIdle = false;
  linesUnlooked = 0;
  clock_gettime(CLOCK_MONOTONIC, &lookedAt);
  return 0;
}

ResultCode SysUnlock(SysHandle handle) {
  int fd = static_cast<int>(handle);
  if (fd == lockedFile) {
    if (++linesUnlooked < kLingerLines && NanosecondsSince(lookedAt) < kLingerTime) {
      lockIdle = true;
      return 0;
    }
    linesUnlooked = 0;
    clock_gettime(CLOCK_MONOTONIC, &lookedAt);
    if (!SomeoneKnocks(fd)) {
      lockIdle = true;
      return 0;
    }
    lockedFile = -1;
  }
  return flock(fd, LOCK_UN) == 0 ? 0 : Code(errno, "");
}

void SysWriteConsole(const char* text, int32_t count) {
  while (count > 0) {
    if (consoleFilled == sizeof consoleLine) WriteOutConsole();
    size_t part = sizeof consoleLine - consoleFilled;
    if (part > static_cast<size_t>(count)) part = static_cast<size_t>(count);
    memcpy(consoleLine + consoleFilled, text, part);
    consoleFilled += part;
    text += part;
    count -= static_cast<int32_t>(part);
  }
}

void SysConsoleLineEnd() {
  SysWriteConsole("\n", 1);
  if (consoleIsTerminal || consoleFilled > sizeof consoleLine - kConsoleRoom) WriteOutConsole();
}

void ErrorWrite(const ShortString& text) { WriteOut(2, text.ch, text.len); }
void ErrorLineEnd() { WriteOut(2, "\n", 1); }

// ---- arguments, clock, memory, title -----------------------------------------------------------

bool ProgramArgumentCut(int position) {
  return position >= 1 && position <= static_cast<int>(arguments.size()) &&
         arguments[position - 1].size() > static_cast<size_t>(kShortCapacity);
}

ShortString ProgramArgument(int position) {
  if (position < 1 || position > static_cast<int>(arguments.size())) return Short("", 0);
  const std::string& a = arguments[position - 1];
  return Short(a.data(), a.size());
}

namespace {
// The local time of the second last asked for: every log line reads the clock twice,
// mostly within the same second, and the conversion is the dear part.
time_t convertedSecond = -1;
struct tm convertedTime;

const struct tm& LocalTime(time_t second) {
  if (second != convertedSecond) {
    localtime_r(&second, &convertedTime);
    convertedSecond = second;
  }
  return convertedTime;
}
}  // namespace

DateReading CurrentDate() {
  const struct tm& tm = LocalTime(time(nullptr));
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

TimeReading CurrentTime() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  const struct tm& tm = LocalTime(tv.tv_sec);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(tv.tv_usec / 10000)};
}

void* GetBlock(unsigned size) {
  void* block = malloc(size ? size : 1);
  if (!block) RunError(kErrHeapOverflow);
  return block;
}

void FreeBlock(void* block, unsigned) { free(block); }

void SetWindowTitle(const ShortString&) {}
