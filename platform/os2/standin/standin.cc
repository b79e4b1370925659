// standin.cc — the DOSCALLS services of doscalls.h over POSIX, with OS/2's
// behaviour: drive letters, "\" paths, names found without regard to letter
// case, OS/2 return codes. Not part of the OS/2 build; it lets the layer run
// and be tested on Linux.
#include "platform/os2/standin/standin.h"
#include "platform/wildcard.h"

#include <ctype.h>
#include <dirent.h>
#include <limits.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Carries out OS/2 system calls with Linux ones. Calls that take a name first pass it to Locate,
// which finds the directory, and mostly then to PathOf, which finds the entry; the Linux call
// follows, and FromErrno turns its failure into an OS/2 code. File handles are the Linux
// descriptors themselves, while searches and mutexes have handles looked up in maps here. Those
// maps, the command line and the chain of exception handlers are process-wide state that no lock
// guards. A search starts with DosFindFirst, goes on with DosFindNext and keeps its handle until
// DosFindClose.
extern char** environ;

namespace {

// OS/2 return codes the stand-in gives beyond those of doscalls.h.
enum : OsResult {
  kTooManyOpen = 4, kNoMemory = 8, kInvalidDrive = 15, kGeneralFailure = 31,
  kSharing = kOsSharingViolation, kFileExists = 80, kOpenFailed = kOsOpenFailed, kBufferOverflow = 111,
  kInvalidName = 123, kNegativeSeek = 131, kSeekOnDevice = 132,
  kNameTooLong = 206, kBadExeFormat = 193
};

// Takes the error number as an argument because posix_spawn returns its error instead of setting
// errno. Other callers pass errno straight after the failing call, before anything can overwrite
// it. A number not listed becomes kGeneralFailure.
OsResult FromErrno(int e) {
  switch (e) {
    case ENOENT: return kOsFileNotFound;
    case ENOTDIR: return kOsPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kOsAccessDenied;
    case EMFILE: case ENFILE: return kTooManyOpen;
    case EBADF: return kOsInvalidHandle;
    case ENOMEM: return kNoMemory;
    case ENOSPC: return kOsDiskFull;
#ifdef EDQUOT
    case EDQUOT: return kOsDiskFull;
#endif
    case ENAMETOOLONG: return kNameTooLong;
    case EBUSY: case ETXTBSY: return kSharing;
    case EEXIST: return kFileExists;
    case EINVAL: return kOsInvalidParameter;
    case ENOEXEC: return kBadExeFormat;
    default: return kGeneralFailure;
  }
}

// Letter case as OS/2 folds it with code page 866: Latin and Cyrillic.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperCase866Char(a[i]) != UpperCase866Char(b[i])) return false;
  return true;
}

bool HasWild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool MatchName(const std::string& pattern, const std::string& name) {
  return MatchesDosPattern(pattern.c_str(), name.c_str());
}

// An OS/2 name taken apart: the Linux directory it lies in (resolved without
// regard to letter case) and its last component as written.
struct Place {
  std::string dir;      // ends in "/"
  std::string last;     // may be empty (a name ending in a separator)
};

// The entry of dir whose name equals name: the exact spelling first, then one
// that differs only in letter case. Empty when there is none.
std::string FindInDir(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat((dir + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (SameName(e->d_name, name)) { found = e->d_name; break; }
  }
  closedir(d);
  return found;
}

// Splits the name at either separator and resolves the components before the last against the
// disk, one directory at a time. With a directory /home/docs, "Z:\HOME\Docs\a.txt" gives dir
// "/home/docs/" and last "a.txt". The last component is not looked up, so callers can create it or
// treat it as a pattern. A null or empty name gives dir "./" and an empty last, without an error.
OsResult Locate(const char* os2, Place& place) {
  std::string s = os2 ? os2 : "";
  size_t at = 0;
  if (s.size() >= 2 && s[1] == ':') {
    if (UpperCase866Char(s[0]) != 'Z') return kInvalidDrive;
    at = 2;
  }
  std::vector<std::string> parts;
  // "Z:a.txt" has no separator after the colon, so it is taken relative to the current directory,
  // just like "a.txt".
  bool absolute = at < s.size() && (s[at] == '\\' || s[at] == '/');
  std::string cur;
  for (size_t i = at; i < s.size(); ++i) {
    if (s[i] == '\\' || s[i] == '/') {
      // Empty components are dropped, so doubled separators count as one.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += s[i];
    }
  }
  place.last = cur;
  place.dir = absolute ? "/" : "./";
  for (const std::string& part : parts) {
    // "." and ".." go to Linux as they stand; other components take the spelling found on disk,
    // since the next step builds on this path.
    std::string name = part == "." || part == ".." ? part : FindInDir(place.dir, part);
    struct stat st;
    if (name.empty() || stat((place.dir + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return kOsPathNotFound;
    place.dir += name + "/";
  }
  if (place.last.size() > 255) return kNameTooLong;
  return kOsNoError;
}

// The Linux path of an existing entry, or of the name as written when there is none.
std::string PathOf(const Place& place, bool* exists) {
  std::string name = place.last.empty() ? "" : FindInDir(place.dir, place.last);
  *exists = !name.empty();
  return place.dir + (name.empty() ? place.last : name);
}

bool ReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

// Builds the attribute bits from stat, so a link shows the attributes of its target: 1 read-only,
// 2 for a name starting with a dot, 4 for what is neither file nor directory, 16 directory, 32
// regular file. A read-only file named ".rc" gives 32 + 2 + 1 = 35.
uint32_t AttributesOf(const std::string& path, const std::string& name) {
  struct stat st;
  uint32_t a = 0;
  if (stat(path.c_str(), &st) != 0) return 4;           // a dangling link
  if (S_ISDIR(st.st_mode)) a |= 16;
  else if (S_ISREG(st.st_mode)) a |= 32;
  else a |= 4;
  if (name[0] == '.') a |= 2;
  if (ReadOnly(st)) a |= 1;
  return a;
}

// ---- directory searches ----------------------------------------------------

struct Found {
  std::string name;
  uint32_t attributes;
  struct stat st;
};
// The result of one DosFindFirst, gathered in full before the first entry is handed out. Files
// created or deleted later do not change it; next is the index of the entry to deliver next.
struct Search {
  std::vector<Found> entries;
  size_t next = 0;
};
std::map<OsSearch, Search> searches;
enum : OsSearch { kSystemSearch = 1 };

// Delivers one entry per call, whatever count the caller put in. The position moves on only after
// the size check, so a DosFindNext that got kBufferOverflow can be repeated with a larger buffer
// and receives the same entry.
OsResult Fill(Search& s, void* buffer, uint32_t size, uint32_t* count) {
  if (s.next >= s.entries.size()) {
    *count = 0;
    return kOsNoMoreFiles;
  }
  const Found& f = s.entries[s.next];
  // The space needed is the fixed part up to name, the name itself and its closing zero; the rest
  // of a full OsFindEntry need not be there.
  if (size < offsetof(OsFindEntry, name) + f.name.size() + 1) return kBufferOverflow;
  ++s.next;
  OsFindEntry* e = static_cast<OsFindEntry*>(buffer);
  memset(e, 0, offsetof(OsFindEntry, name));
  struct tm tm;
  time_t t = f.st.st_mtime;
  localtime_r(&t, &tm);
  // The date has no room for years before 1980, so such a file shows year 0, which stands for
  // 1980, with its own month and day.
  int year = tm.tm_year + 1900 < 1980 ? 0 : tm.tm_year + 1900 - 1980;
  // Packs year, month and day as 7, 4 and 5 bits. 17 May 2024 is 44 << 9 | 5 << 5 | 17 = 22705.
  // The time below holds seconds in steps of two: 13:45:30 is 13 << 11 | 45 << 5 | 15 = 28079.
  e->writtenDate = static_cast<uint16_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  e->writtenTime = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  e->createdDate = e->accessedDate = e->writtenDate;
  e->createdTime = e->accessedTime = e->writtenTime;
  e->size = S_ISREG(f.st.st_mode) ? static_cast<uint32_t>(f.st.st_size) : 0;
  e->allocated = e->size;
  e->attributes = f.attributes;
  e->nameLength = static_cast<uint8_t>(f.name.size());
  memcpy(e->name, f.name.c_str(), f.name.size() + 1);
  *count = 1;
  return kOsNoError;
}

// ---- the process's command line ----------------------------------------------

std::string commandLine;   // program, 0, arguments, 0, 0
OsProcessInfo processInfo;

// Rebuilds a single parameter line from the separate arguments Linux keeps, each ended by a zero
// byte. An empty argument or one with a blank or tab is quoted, so that it stays one argument: x,
// "a b" become the line x "a b".
void BuildCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string cur;
  for (char c : raw) {
    if (c) cur += c;
    else { args.push_back(cur); cur.clear(); }
  }
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {   // as one would type them at an OS/2 prompt
    if (i > 1) line += ' ';
    bool quote = args[i].empty() || args[i].find_first_of(" \t") != std::string::npos;
    line += quote ? "\"" + args[i] + "\"" : args[i];
  }
  StandinSetCommandLine(args.empty() ? "" : args[0].c_str(), line.c_str());
}

// The parameter line split as an OS/2 C runtime splits it: blanks and tabs
// separate, double quotes group and are dropped; before a quote, 2n
// backslashes give n and the quote groups, 2n+1 give n and a quote.
std::vector<std::string> SplitParameters(const char* p) {
  std::vector<std::string> out;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return out;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t n = 0;
        while (*p == '\\') { ++n; ++p; }
        if (*p == '"') {
          // Three backslashes and a quote give one backslash and a literal quote, which is
          // consumed here. After two backslashes the quote is left in place, and the next turn of
          // the loop sees it as a grouping quote.
          arg.append(n / 2, '\\');
          if (n % 2) { arg += '"'; ++p; }
        } else {
          arg.append(n, '\\');
        }
      } else if (*p == '"') {
        // Inside quotes a doubled quote stands for one literal quote, and the quoted part goes on.
        if (quoted && p[1] == '"') { arg += '"'; p += 2; continue; }
        quoted = !quoted;
        ++p;
      } else {
        arg += *p++;
      }
    }
    out.push_back(arg);
  }
}

}  // namespace

// Lays out both strings in one buffer: "edit" and "a.txt" become edit, 0, a.txt, 0, 0. processInfo
// points into that buffer, so a pointer taken from an earlier DosGetInfoBlocks goes stale when
// this runs again. The process ids are those at the time of the call.
void StandinSetCommandLine(const char* program, const char* arguments) {
  commandLine.assign(program);
  commandLine += '\0';
  commandLine += arguments;
  commandLine += '\0';
  commandLine += '\0';
  processInfo.processId = static_cast<uint32_t>(getpid());
  processInfo.parentId = static_cast<uint32_t>(getppid());
  processInfo.commandLine = &commandLine[0];
  processInfo.environment = nullptr;
}

int StandinOpenSearches() { return static_cast<int>(searches.size()); }

extern "C" {

// Gathers the matching entries into a local Search, delivers the first through Fill, and only then
// stores the search under its handle. A failure on the way therefore leaves an existing search on
// that handle untouched and uses up no new handle.
OsResult DosFindFirst(const char* pattern, OsSearch* search, uint32_t attributes,
                      void* buffer, uint32_t bufferSize, uint32_t* count, uint32_t level) {
  if (level != kOsStandardLevel || !search || !buffer || !count) return kOsInvalidParameter;
  if (attributes & ~0x37u) return kOsInvalidParameter;   // volume labels are not searched
  OsSearch handle = *search;
  if (handle == kOsSearchCreate) {
    if (searches.size() >= kStandinSearchHandles) return kOsNoMoreSearchHandles;
    // New handles are the lowest free number from 2 up, as 1 is kept for kSystemSearch, which may
    // be used without having been created.
    handle = 2;
    while (searches.count(handle)) ++handle;
  } else if (handle != kSystemSearch && !searches.count(handle)) {
    return kOsInvalidHandle;
  }
  Place place;
  OsResult rc = Locate(pattern, place);
  if (rc != kOsNoError) return rc;
  if (place.last.empty()) return kOsFileNotFound;
  Search s;
  DIR* d = opendir(place.dir.c_str());
  // The pattern's directory is what is missing here, so the caller gets "path not found" instead
  // of "file not found".
  if (!d) return FromErrno(errno) == kOsFileNotFound ? kOsPathNotFound : FromErrno(errno);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchName(place.last, name)) continue;
    Found f;
    f.name = name;
    f.attributes = AttributesOf(place.dir + name, name);
    // Bits 2, 4 and 16 must be asked for to be found; read-only and archive never exclude an
    // entry. A hidden directory has 18, so under mask 16 bit 2 remains and it is skipped, while
    // mask 18 lets it through.
    if (f.attributes & (2 | 4 | 16) & ~attributes) continue;   // kept out by the mask
    // A link whose target is gone fails stat; its own data is used so that the date and size
    // fields are still filled from something.
    if (stat((place.dir + name).c_str(), &f.st) != 0) lstat((place.dir + name).c_str(), &f.st);
    s.entries.push_back(f);
  }
  closedir(d);
  // A pattern that matches nothing and a plain name that is absent are reported with different
  // codes.
  if (s.entries.empty()) return HasWild(place.last) ? kOsNoMoreFiles : kOsFileNotFound;
  rc = Fill(s, buffer, bufferSize, count);
  if (rc != kOsNoError) return rc;
  searches[handle] = s;
  *search = handle;
  return kOsNoError;
}

OsResult DosFindNext(OsSearch search, void* buffer, uint32_t bufferSize, uint32_t* count) {
  auto it = searches.find(search);
  if (it == searches.end()) return kOsInvalidHandle;
  if (!buffer || !count) return kOsInvalidParameter;
  return Fill(it->second, buffer, bufferSize, count);
}

OsResult DosFindClose(OsSearch search) {
  return searches.erase(search) ? kOsNoError : kOsInvalidHandle;
}

OsResult DosExecPgm(char* failName, int32_t failNameSize, uint32_t how, const char* arguments,
                    const char* environment, OsExecResult* result, const char* program) {
  if ((how != kOsExecSync && how != kOsExecAsyncResult) || !result) return kOsInvalidParameter;
  if (failName && failNameSize > 0) failName[0] = 0;
  std::vector<std::string> args;
  if (arguments) {
    // The area must lie within one 64 KB segment, as the system thunks it.
    size_t first = strlen(arguments);
    size_t size = first + 1 + strlen(arguments + first + 1) + 2;
    if ((reinterpret_cast<uintptr_t>(arguments) & 0xFFFF) + size > 0x10000)
      return kOsInvalidParameter;
    args = SplitParameters(arguments + first + 1);
  }
  Place place;
  OsResult rc = Locate(program, place);
  bool exists = false;
  std::string path;
  if (rc == kOsNoError) {
    path = PathOf(place, &exists);
    struct stat st;
    if (!exists || place.last.empty()) rc = kOsFileNotFound;
    else if (stat(path.c_str(), &st) != 0) rc = kOsFileNotFound;
    else if (S_ISDIR(st.st_mode)) rc = kOsAccessDenied;
  }
  if (rc == kOsNoError) {
    std::vector<char*> argv;
    argv.push_back(&path[0]);
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    std::vector<char*> envp;
    char** env = environ;
    if (environment) {
      for (const char* e = environment; *e; e += strlen(e) + 1) envs.push_back(e);
      for (std::string& e : envs) envp.push_back(&e[0]);
      envp.push_back(nullptr);
      env = envp.data();
    }
    // Each child leads a process group of its own, which DosKillProcess takes for
    // its tree (a descendant that makes a group of its own escapes it here, not on OS/2).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid;
    int e = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), env);
    posix_spawnattr_destroy(&attributes);
    if (e != 0) {
      rc = FromErrno(e);
    } else if (how == kOsExecAsyncResult) {
      result->termination = static_cast<uint32_t>(pid);  // the child's id, for DosWaitChild
      result->exitCode = 0;
      return kOsNoError;
    } else {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      result->termination = WIFEXITED(status) ? 0 : 1;
      result->exitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 0;
      return kOsNoError;
    }
  }
  if (failName && failNameSize > 0 && program) {
    strncpy(failName, program, static_cast<size_t>(failNameSize) - 1);
    failName[failNameSize - 1] = 0;
  }
  return rc;
}

OsResult DosWaitChild(uint32_t action, uint32_t option, OsExecResult* result, uint32_t* ended,
                      uint32_t child) {
  if (action != kOsWaitProcess || (option != kOsWaitBlock && option != kOsWaitNoWait) || !result || !ended)
    return kOsInvalidParameter;
  int status = 0;
  pid_t pid;
  do pid = waitpid(child == kOsAnyChild ? -1 : static_cast<pid_t>(child), &status,
                   option == kOsWaitNoWait ? WNOHANG : 0);
  while (pid < 0 && errno == EINTR);
  if (pid == 0) return kOsChildNotComplete;
  if (pid < 0) return errno == ECHILD ? static_cast<OsResult>(kOsWaitNoChildren) : kOsInvalidParameter;
  *ended = static_cast<uint32_t>(pid);
  result->termination = WIFEXITED(status) ? 0 : 3;  // ended by itself, or by a kill
  result->exitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 0;
  return kOsNoError;
}

}  // extern "C"

// ---- sharing ---------------------------------------------------------------------
// What DosOpen's sharing field denies holds between all handles of every process: a
// handle opened deny-read-write holds an exclusive flock on its file, every other
// handle a shared one, each on its own open file description, so it goes with the
// handle's close and with the process, however it ends. An open that meets another
// handle's denial fails with a sharing violation before it changes anything, and so
// does DosDelete of a file open anywhere. Deny-write and deny-read are taken as
// deny-none: the layer asks for neither.

namespace {

bool TakeShare(int fd, uint32_t openMode) {
  int how = (openMode & 0x70) == kOsDenyReadWrite ? LOCK_EX : LOCK_SH;
  int rc;
  while ((rc = flock(fd, how | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return rc == 0;
}

bool OpenAnywhere(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool open = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return open;
}

// A new file at path, opened and held deny-read-write before any other process can
// see it: made unnamed in its directory, then linked in; -1 with errno set.
// EOPNOTSUPP where the file system makes no unnamed files.
int CreateHeld(const Place& place, const std::string& path, int flags) {
  int fd = open(place.dir.c_str(), O_TMPFILE | (flags & (O_RDWR | O_WRONLY | O_CLOEXEC)), 0666);
  if (fd < 0) {
    if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;  // no O_TMPFILE here
    return -1;
  }
  flock(fd, LOCK_EX);
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

extern "C" {

// OS/2's kill is a signal exception a program may take itself: SIGTERM, which the
// stand-in turns into that exception, ends one that does not. The tree is the
// child's process group (see DosExecPgm). Only a child not yet waited for is
// killed: the id of one that was may be another's by now.
OsResult DosKillProcess(uint32_t action, uint32_t process) {
  if ((action != kOsKillTree && action != kOsKillProcess) || process == 0) return kOsInvalidParameter;
  pid_t target = static_cast<pid_t>(process);
  siginfo_t info;
  if (waitid(P_PID, static_cast<id_t>(target), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return kOsInvalidProcessId;
  if (kill(action == kOsKillTree ? -target : target, SIGTERM) == 0) return kOsNoError;
  if (action == kOsKillTree && errno == ESRCH && kill(target, SIGTERM) == 0) return kOsNoError;
  return errno == ESRCH ? kOsInvalidProcessId : FromErrno(errno);
}

OsResult DosSleep(uint32_t milliseconds) {
  struct timespec pause = {static_cast<time_t>(milliseconds / 1000),
                           static_cast<long>(milliseconds % 1000) * 1000000L};
  if (milliseconds == 0) {
    sched_yield();  // the rest of the time slice
    return kOsNoError;
  }
  return nanosleep(&pause, nullptr) == 0 ? kOsNoError : kOsInterrupt;
}

OsResult DosDelete(const char* name) {
  Place place;
  OsResult rc = Locate(name, place);
  if (rc != kOsNoError) return rc;
  bool exists = false;
  std::string path = PathOf(place, &exists);
  if (!exists || HasWild(place.last)) return kOsFileNotFound;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kOsAccessDenied;
  if (!S_ISLNK(st.st_mode) && ReadOnly(st)) return kOsAccessDenied;   // OS/2 keeps read-only files
  if (S_ISREG(st.st_mode) && OpenAnywhere(path)) return kSharing;     // and files open anywhere
  return unlink(path.c_str()) == 0 ? kOsNoError : FromErrno(errno);
}

OsResult DosOpen(const char* name, OsFile* file, uint32_t* action, uint32_t initialSize,
                 uint32_t, uint32_t openFlags, uint32_t openMode, void*) {
  if (!file || !action) return kOsInvalidParameter;
  Place place;
  OsResult rc = Locate(name, place);
  if (rc != kOsNoError) return rc;
  if (place.last.empty()) return kOsFileNotFound;
  if (HasWild(place.last)) return kInvalidName;
  bool exists = false;
  std::string path = PathOf(place, &exists);
  if (SameName(place.last, "NUL")) {  // the device, in whatever directory it is named
    path = "/dev/null";
    exists = true;
  }
  uint32_t access = openMode & 7;
  int flags = access == kOsReadOnly ? O_RDONLY : access == kOsWriteOnly ? O_WRONLY : O_RDWR;
  if (openMode & kOsNoInherit) flags |= O_CLOEXEC;
  uint32_t ifExists = openFlags & 0x0F, ifNew = openFlags & 0xF0;
  struct stat st;
  bool replace = false;
  if (exists && stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return kOsAccessDenied;
    if (ifExists == kOsIfExistsFail) return kOpenFailed;
    if ((access != kOsReadOnly || ifExists == kOsIfExistsReplace) && ReadOnly(st))
      return kOsAccessDenied;
    replace = ifExists == kOsIfExistsReplace;  // once the sharing allows it
    *action = replace ? 3 : 1;
  } else {
    // OS/2 answers "open failed", not "file not found", when told not to create.
    if (ifNew != kOsIfNewCreate) return kOpenFailed;
    flags |= O_CREAT | O_EXCL;
    *action = 2;
  }
  int fd = -1;
  if (*action == 2 && (openMode & 0x70) == kOsDenyReadWrite && access != kOsReadOnly) {
    fd = CreateHeld(place, path, flags);
    if (fd < 0 && errno == EEXIST) return kOpenFailed;  // made meanwhile by another
    if (fd < 0 && errno != EOPNOTSUPP) return FromErrno(errno);
  }
  if (fd < 0) {
    fd = open(path.c_str(), flags | O_NONBLOCK, 0666);  // OS/2 opens a pipe without waiting
    if (fd < 0) return FromErrno(errno);
    if (!TakeShare(fd, openMode)) {
      close(fd);
      return kSharing;
    }
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if ((replace && ftruncate(fd, 0) != 0) || (*action != 1 && initialSize && ftruncate(fd, initialSize) != 0)) {
    close(fd);
    return FromErrno(errno);
  }
  *file = static_cast<OsFile>(fd);
  return kOsNoError;
}

// Repeats read until count bytes have arrived or the input ends, since a pipe may deliver fewer at
// a time. End of file is not an error: the caller sees it as done smaller than count. After an
// error, done still tells how much was read.
OsResult DosRead(OsFile file, void* buffer, uint32_t count, uint32_t* done) {
  if (!done) return kOsInvalidParameter;
  *done = 0;
  char* p = static_cast<char*>(buffer);
  while (*done < count) {
    ssize_t n = read(static_cast<int>(file), p + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // EBADF also comes from a valid handle opened without read access. fcntl with F_GETFD
      // succeeds on any open descriptor, which tells that case from a closed one.
      if (errno == EBADF && fcntl(static_cast<int>(file), F_GETFD) >= 0) return kOsAccessDenied;
      return FromErrno(errno);
    }
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
    // A terminal hands over one line per read; going on to fill the buffer would make the user
    // type more before the caller sees the first line.
    if (isatty(static_cast<int>(file))) break;
  }
  return kOsNoError;
}

OsResult DosWrite(OsFile file, const void* buffer, uint32_t count, uint32_t* done) {
  if (!done) return kOsInvalidParameter;
  *done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (*done < count) {
    ssize_t n = write(static_cast<int>(file), p + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (errno == EBADF && fcntl(static_cast<int>(file), F_GETFD) >= 0) return kOsAccessDenied;
      return FromErrno(errno);
    }
    *done += static_cast<uint32_t>(n);
  }
  return kOsNoError;
}

OsResult DosSetFilePtr(OsFile file, int32_t offset, uint32_t method, uint32_t* position) {
  int whence = method == kOsFromStart ? SEEK_SET : method == kOsFromCurrent ? SEEK_CUR
             : method == kOsFromEnd ? SEEK_END : -1;
  if (whence < 0 || !position) return kOsInvalidParameter;
  // For a move from the start this only asks for the current position, to learn whether the handle
  // can seek at all; otherwise it yields the base for the offset. In a file of 100 bytes, -30 from
  // the end gives 70, and -120 gives -20, reported as kNegativeSeek.
  off_t base = lseek(static_cast<int>(file), 0, whence == SEEK_SET ? SEEK_CUR : whence);
  if (base < 0) return errno == ESPIPE ? kSeekOnDevice : FromErrno(errno);
  off_t target = (whence == SEEK_SET ? 0 : base) + offset;
  if (target < 0) return kNegativeSeek;
  off_t at = lseek(static_cast<int>(file), target, SEEK_SET);
  if (at < 0) return FromErrno(errno);
  *position = static_cast<uint32_t>(at);
  return kOsNoError;
}

OsResult DosSetFileSize(OsFile file, uint32_t size) {
  if (ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0) return kOsNoError;
  if (errno == EINVAL || errno == EBADF) {
    if (fcntl(static_cast<int>(file), F_GETFD) >= 0) return kOsAccessDenied;  // not open for writing
  }
  return FromErrno(errno);
}

OsResult DosClose(OsFile file) {
  return close(static_cast<int>(file)) == 0 ? kOsNoError : FromErrno(errno);
}

// The copy is handed to started programs whatever the original's flag.
OsResult DosDupHandle(OsFile file, OsFile* copy) {
  if (!copy) return kOsInvalidParameter;
  int fd = static_cast<int>(file);
  int made = *copy == kOsNewHandle ? fcntl(fd, F_DUPFD, 0) : dup2(fd, static_cast<int>(*copy));
  if (made < 0) return errno == EBADF ? kOsInvalidHandle : FromErrno(errno);
  *copy = static_cast<OsFile>(made);
  return kOsNoError;
}

// The access and the inheritance of the open mode; of the bits that can be set,
// only the inheritance means something here.
OsResult DosQueryFHState(OsFile file, uint32_t* state) {
  if (!state) return kOsInvalidParameter;
  int fd = static_cast<int>(file);
  int flags = fcntl(fd, F_GETFD), status = fcntl(fd, F_GETFL);
  if (flags < 0 || status < 0) return kOsInvalidHandle;
  int access = status & O_ACCMODE;
  *state = (access == O_RDONLY ? kOsReadOnly : access == O_WRONLY ? kOsWriteOnly : kOsReadWrite) |
           kOsDenyNone | (flags & FD_CLOEXEC ? static_cast<uint32_t>(kOsNoInherit) : 0u);
  return kOsNoError;
}

OsResult DosSetFHState(OsFile file, uint32_t state) {
  if (state & ~kOsSettableState) return kOsInvalidParameter;
  int fd = static_cast<int>(file);
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0) return kOsInvalidHandle;
  flags = state & kOsNoInherit ? flags | FD_CLOEXEC : flags & ~FD_CLOEXEC;
  return fcntl(fd, F_SETFD, flags) == 0 ? kOsNoError : FromErrno(errno);
}

// ---- signal exceptions -----------------------------------------------------------
// The Linux signals an OS/2 program would see as signal exceptions: SIGINT as
// Ctrl+C, SIGTERM and SIGHUP as a kill. The handlers registered are called from
// the signal handler; when none takes the signal, it ends the process as before.

namespace {
// Top of the chain, the handler registered last. The records belong to the callers and are linked
// in place, so each must stay alive until it is unset.
OsExceptionRegistration* registered = nullptr;

void OnLinuxSignal(int signal) {
  OsExceptionReport report;
  memset(&report, 0, sizeof report);
  report.number = kOsXcptSignal;
  report.parameters = 1;
  report.info[0] = signal == SIGINT ? kOsSignalInterrupt : kOsSignalKill;
  // Asks the newest handler first and stops at the first one that returns
  // kOsXcptContinueExecution.
  for (OsExceptionRegistration* r = registered; r; r = r->previous)
    if (r->handler && r->handler(&report, r, nullptr, nullptr) == kOsXcptContinueExecution) return;
  ::signal(signal, SIG_DFL);
  raise(signal);
}
}  // namespace

OsResult DosSetExceptionHandler(OsExceptionRegistration* registration) {
  if (!registration) return kOsInvalidParameter;
  // Linked before it becomes the top, so a signal arriving between the two lines still finds a
  // whole chain.
  registration->previous = registered;
  registered = registration;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int sig : signals) {
    struct sigaction old;
    // A signal ignored from the start, as SIGHUP is under nohup, stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = OnLinuxSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(sig, &act, nullptr);
  }
  return kOsNoError;
}

// Handlers come off in the reverse order of registration; one that is not on top is refused. The
// Linux handlers stay installed, and with an empty chain OnLinuxSignal ends the process.
OsResult DosUnsetExceptionHandler(OsExceptionRegistration* registration) {
  if (!registration || registered != registration) return kOsInvalidParameter;
  registered = registration->previous;
  return kOsNoError;
}

OsResult DosSetSignalExceptionFocus(uint32_t, uint32_t* times) {
  if (times) *times = 1;
  return kOsNoError;
}

OsResult DosAcknowledgeSignalException(uint32_t) { return kOsNoError; }

OsResult DosGetDateTime(OsDateTime* now) {
  if (!now) return kOsInvalidParameter;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  now->hours = static_cast<uint8_t>(tm.tm_hour);
  now->minutes = static_cast<uint8_t>(tm.tm_min);
  now->seconds = static_cast<uint8_t>(tm.tm_sec);
  // Nanoseconds to hundredths: 370000000 / 10000000 = 37.
  now->hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
  now->day = static_cast<uint8_t>(tm.tm_mday);
  now->month = static_cast<uint8_t>(tm.tm_mon + 1);
  now->year = static_cast<uint16_t>(tm.tm_year + 1900);
  now->timezone = -1;
  now->weekday = static_cast<uint8_t>(tm.tm_wday);
  return kOsNoError;
}

OsResult DosQuerySysInfo(uint32_t first, uint32_t last, void* buffer, uint32_t size) {
  if (first != kOsMsCount || last != kOsMsCount || !buffer || size < 4) return kOsInvalidParameter;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint32_t ms = static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);  // wraps as OS/2's
  memcpy(buffer, &ms, sizeof ms);
  return kOsNoError;
}

OsResult DosGetInfoBlocks(OsThreadInfo** thread, OsProcessInfo** process) {
  // Built on first use. StandinSetCommandLine always leaves at least the closing zeros in the
  // buffer, so a line set earlier is not empty and is kept.
  if (commandLine.empty()) BuildCommandLine();
  if (thread) *thread = nullptr;
  if (process) *process = &processInfo;
  return kOsNoError;
}

void StandinCloseSemaphores();

// The process's semaphores go with it, as on OS/2.
void DosExit(uint32_t, uint32_t result) {
  StandinCloseSemaphores();
  exit(static_cast<int>(result));
}

OsResult DosQueryHType(OsFile file, uint32_t* type, uint32_t* attributes) {
  if (!type || !attributes) return kOsInvalidParameter;
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return FromErrno(errno);
  *type = S_ISREG(st.st_mode) ? kOsHandleFile : S_ISFIFO(st.st_mode) ? kOsHandlePipe : kOsHandleDevice;
  *attributes = 0;
  return kOsNoError;
}

static struct flock RecordLock(short type, const OsFileLock& range) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = range.offset;
  fl.l_len = range.range;
  return fl;
}

// Byte-range locks as fcntl record locks; a timeout other than "forever" is one try.
OsResult DosSetFileLocks(OsFile file, const OsFileLock* unlock, const OsFileLock* lock,
                         uint32_t timeout, uint32_t) {
  int fd = static_cast<int>(file);
  // Unlocking comes first, so one call can swap one range for another. If it fails no lock is
  // tried; if the lock fails, the range already released stays released.
  if (unlock) {
    struct flock fl = RecordLock(F_UNLCK, *unlock);
    if (fcntl(fd, F_SETLK, &fl) != 0) return FromErrno(errno);
  }
  if (lock) {
    struct flock fl = RecordLock(F_WRLCK, *lock);
    int rc;
    do rc = fcntl(fd, timeout == kOsWaitForever ? F_SETLKW : F_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    // POSIX lets fcntl report a range locked by another process with either of these two errors.
    if (rc != 0) return errno == EAGAIN || errno == EACCES ? kOsLockViolation : FromErrno(errno);
  }
  return kOsNoError;
}

OsResult DosQueryPathInfo(const char* name, uint32_t level, void* buffer, uint32_t size) {
  if (level != kOsQueryFullName || !buffer) return kOsInvalidParameter;
  Place place;
  OsResult rc = Locate(name, place);
  if (rc != kOsNoError) return rc;
  bool exists = false;
  std::string path = PathOf(place, &exists);
  char real[PATH_MAX];
  std::string full;
  if (realpath(path.c_str(), real)) {
    full = real;
  } else if (realpath(place.dir.c_str(), real)) {  // a name not there yet, as OS/2 allows
    // The root already ends in a slash; adding another would double the separator.
    full = std::string(real) + (std::string(real) == "/" ? "" : "/") + place.last;
  } else {
    return kOsPathNotFound;
  }
  std::string os2 = "Z:";
  for (char c : full) os2 += c == '/' ? '\\' : c;
  if (os2.size() + 1 > size) return kBufferOverflow;
  memcpy(buffer, os2.c_str(), os2.size() + 1);
  return kOsNoError;
}

OsResult DosCreateDir(const char* name, void*) {
  Place place;
  OsResult rc = Locate(name, place);
  if (rc != kOsNoError) return rc;
  // An empty last component means the name stands for a directory Locate has already found.
  if (place.last.empty()) return kOsAccessDenied;
  bool exists = false;
  std::string path = PathOf(place, &exists);
  if (exists) return kOsAccessDenied;   // OS/2: access denied for a name that is taken
  return mkdir(path.c_str(), 0700) == 0 ? kOsNoError : FromErrno(errno);
}

// A name ending in a separator counts as not found, since PathOf leaves exists false for it. A
// directory that still has entries gives access denied.
OsResult DosDeleteDir(const char* name) {
  Place place;
  OsResult rc = Locate(name, place);
  if (rc != kOsNoError) return rc;
  bool exists = false;
  std::string path = PathOf(place, &exists);
  if (!exists) return kOsPathNotFound;
  return rmdir(path.c_str()) == 0 ? kOsNoError : errno == ENOTEMPTY ? kOsAccessDenied : FromErrno(errno);
}

// Named mutex semaphores between processes: a file per name in the semaphore
// directory ($TMPDIR when it names a directory, else /tmp). Byte 0 carries a record
// lock while the semaphore is owned, byte 1 a shared one for every process that has
// it open; the kernel lets both go with the process. As OS/2 forgets a semaphore
// with its last handle, the last process to close one removes its file.
}  // extern "C"
namespace {
// A name's file, open once per process: closing any descriptor of a file drops the
// process's record locks on it, so every handle of that name shares the one.
struct MutexFile {
  int fd;
  int opens;   // handles open on it
  int owned;   // requests not yet released (OS/2 mutexes nest for their owner)
  pid_t owner; // a forked copy of the owner owns nothing
};
// Entries stay here after their last handle is closed, with opens at 0, so the pointers MutexOf
// returns remain valid. NewMutexHandle resets such an entry when the name is used again.
std::map<std::string, MutexFile> mutexFiles;
std::map<uint32_t, std::string> mutexes;  // handle -> its file
uint32_t nextMutex = 1;

enum { kOwnedByte = 0, kOpenByte = 1 };

// The processes that are to meet in a name share their TMPDIR (a test run owns one).
std::string SemaphoreDirectory() {
  const char* t = getenv("TMPDIR");
  struct stat st;
  std::string dir = t && t[0] == '/' && stat(t, &st) == 0 && S_ISDIR(st.st_mode) ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string MutexFileName(const char* name) {
  std::string file = SemaphoreDirectory() + "/kelmoor-standin-sem.";
  for (const char* p = name; *p; ++p) {
    unsigned char c = UpperCase866Char(static_cast<unsigned char>(*p));
    file += isalnum(c) ? static_cast<char>(c) : '_';
  }
  return file;
}

MutexFile* MutexOf(uint32_t mutex) {
  auto it = mutexes.find(mutex);
  return it == mutexes.end() ? nullptr : &mutexFiles[it->second];
}

struct flock ByteLock(short type, off_t byte) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return fl;
}

// Opens file (made when create is set and it is not there) and marks it open for
// this process. A file whose last closer removed it between the open and the mark
// is no longer the name's: then it is opened afresh. made tells whether this open
// made it.
int OpenMutexFile(const std::string& file, bool create, bool& made) {
  for (;;) {
    made = false;
    int fd = -1;
    if (create) {
      fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return -1;
      made = fd >= 0;
    }
    if (fd < 0) {
      fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0 && create && errno == ENOENT) continue;  // its last closer removed it meanwhile
      if (fd < 0) return -1;
    }
    struct flock mark = ByteLock(F_RDLCK, kOpenByte);
    while (fcntl(fd, F_SETLKW, &mark) != 0)  // waits only while a closer decides
      if (errno != EINTR) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
      }
    struct stat byName, byFd;
    if (stat(file.c_str(), &byName) == 0 && fstat(fd, &byFd) == 0 && byName.st_dev == byFd.st_dev &&
        byName.st_ino == byFd.st_ino)
      return fd;
    close(fd);
    if (!create) {
      errno = ENOENT;
      return -1;
    }
  }
}

// Whether another process has file open (holds its open mark).
bool OpenElsewhere(int fd) {
  struct flock probe = ByteLock(F_WRLCK, kOpenByte);
  return fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The process's last handle of file: when no other process has it open either, the
// name goes with it (decided under the open mark taken whole, so no one opens it
// meanwhile and keeps the removed file).
void CloseMutexFile(const std::string& file, int fd) {
  struct flock last = ByteLock(F_WRLCK, kOpenByte);
  if (fcntl(fd, F_SETLK, &last) == 0) unlink(file.c_str());
  close(fd);
}

uint32_t NewMutexHandle(const std::string& file, int fd) {
  MutexFile& m = mutexFiles[file];
  if (m.opens == 0) m = MutexFile{fd, 0, 0, 0};
  m.opens++;
  mutexes[nextMutex] = file;
  return nextMutex++;
}
}  // namespace
extern "C" {

OsResult DosCreateMutexSem(const char* name, uint32_t* mutex, uint32_t, uint32_t owned) {
  if (!name || !mutex || owned) return kOsInvalidParameter;
  std::string file = MutexFileName(name);
  auto known = mutexFiles.find(file);
  if (known != mutexFiles.end() && known->second.opens > 0) return kOsDuplicateName;
  bool made;
  int fd = OpenMutexFile(file, true, made);
  if (fd < 0) return FromErrno(errno);
  // A name another process has open exists; a file its last holder left behind
  // (killed before its close) is taken over as made here.
  if (!made && OpenElsewhere(fd)) {
    close(fd);
    return kOsDuplicateName;
  }
  *mutex = NewMutexHandle(file, fd);
  return kOsNoError;
}

OsResult DosOpenMutexSem(const char* name, uint32_t* mutex) {
  if (!name || !mutex) return kOsInvalidParameter;
  std::string file = MutexFileName(name);
  auto known = mutexFiles.find(file);
  bool made;
  int fd = known != mutexFiles.end() && known->second.opens > 0 ? known->second.fd : OpenMutexFile(file, false, made);
  if (fd < 0) return errno == ENOENT ? 187 : FromErrno(errno);
  *mutex = NewMutexHandle(file, fd);
  return kOsNoError;
}

void StandinCloseSemaphores() {
  for (auto& named : mutexFiles)
    if (named.second.opens > 0) {
      CloseMutexFile(named.first, named.second.fd);
      named.second.opens = named.second.owned = 0;
    }
  mutexes.clear();
}

OsResult DosCloseMutexSem(uint32_t mutex) {
  MutexFile* m = MutexOf(mutex);
  if (!m) return kOsInvalidHandle;
  std::string file = mutexes[mutex];
  mutexes.erase(mutex);
  if (--m->opens == 0) {
    CloseMutexFile(file, m->fd);
    m->owned = 0;
  }
  return kOsNoError;
}

OsResult DosRequestMutexSem(uint32_t mutex, uint32_t timeout) {
  MutexFile* m = MutexOf(mutex);
  if (!m) return kOsInvalidHandle;
  if (m->owned > 0 && m->owner != getpid()) m->owned = 0;  // a forked copy
  if (m->owned > 0) {  // the owner asks again
    m->owned++;
    return kOsNoError;
  }
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    struct flock fl = ByteLock(F_WRLCK, kOwnedByte);
    if (fcntl(m->fd, F_SETLK, &fl) == 0) {
      m->owned = 1;
      m->owner = getpid();
      return kOsNoError;
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return FromErrno(errno);
    clock_gettime(CLOCK_MONOTONIC, &now);
    long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (timeout != kOsWaitForever && waited >= static_cast<long>(timeout)) return kOsTimeout;
    struct timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

OsResult DosReleaseMutexSem(uint32_t mutex) {
  MutexFile* m = MutexOf(mutex);
  if (!m) return kOsInvalidHandle;
  if (m->owned == 0 || m->owner != getpid()) return 288;  // ERROR_NOT_OWNER
  if (--m->owned > 0) return kOsNoError;
  struct flock fl = ByteLock(F_UNLCK, kOwnedByte);
  return fcntl(m->fd, F_SETLK, &fl) == 0 ? kOsNoError : FromErrno(errno);
}

OsResult DosQueryMutexSem(uint32_t mutex, uint32_t* process, uint32_t* thread, uint32_t* count) {
  MutexFile* m = MutexOf(mutex);
  if (!m) return kOsInvalidHandle;
  struct flock fl = ByteLock(F_WRLCK, kOwnedByte);
  if (fcntl(m->fd, F_GETLK, &fl) != 0) return FromErrno(errno);
  bool other = fl.l_type != F_UNLCK;
  if (process) *process = other ? static_cast<uint32_t>(fl.l_pid) : m->owned > 0 ? static_cast<uint32_t>(getpid()) : 0;
  if (thread) *thread = other || m->owned > 0 ? 1 : 0;
  if (count) *count = other ? 1 : static_cast<uint32_t>(m->owned);
  return kOsNoError;
}

}  // extern "C"
