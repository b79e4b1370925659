// fake_platform.cc — the in-memory platform the core tests run on.
#include "tests/fake/fake_platform.h"
#include "platform/cmdline.h"
#include "platform/runerror.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/sys.h"

namespace {

// Keeps a whole DOS-like machine in memory: files, directories, searches, programs, console, clock
// and heap all live in the one global record, world. The platform functions the core calls read
// and change that record, while the functions in namespace fake let a test arrange it beforehand
// and inspect it afterwards. Paths are looked up by their upper-cased spelling, and many services
// first ask Strike whether a planned fault is due. RunError and EndProgram leave by a long jump,
// so code that may stop has to run inside fake::RunGuarded. fake::Reset puts the record back to
// its starting state between runs.
struct FileData {
  std::string path;      // as first spelled
  std::string bytes;
  int attributes;
  long order;
};

// The closing separator is part of the map key too, so a lookup without it finds nothing;
// IsDirectoryName adds it for names that lack it.
struct Directory {
  std::string path;      // as first spelled, with its closing separator
  long order;
};

struct Handle {
  // Shared with world.files, so erasing a file takes away its name only: a handle still open goes
  // on reading and writing the same bytes.
  std::shared_ptr<FileData> file;
  int32_t position;
  bool writable;
};

// One planned failure. remaining counts down on operations of kind op alone, and the fault is
// dropped once it has struck.
struct Fault {
  fake::Operation op;
  int remaining;
  ResultCode code;
};

// The list of keys is fixed when the search begins: entries made later are not seen, and entries
// gone meanwhile are skipped by Describe.
struct Search {
  std::vector<std::string> keys;  // the matching entries when the search began
  size_t next;
  int mask;
  bool open;                      // started and not yet ended by EndSearch
};

// A field added here also needs its line in fake::Reset, or its value carries over into the next
// test.
struct World {
  std::map<std::string, std::shared_ptr<FileData>> files;  // by upper-cased path
  std::map<std::string, Directory> directories;            // by upper-cased path
  long order = 0;
  std::map<SysHandle, Handle> handles;
  // File handles and directory locks both draw from this counter, so no number stands for two
  // things before the next Reset.
  SysHandle nextHandle = 5;
  std::vector<Search> searches;
  std::string console;
  std::string errorOutput;
  std::vector<std::string> arguments;
  std::vector<fake::ProgramRun> runs;
  std::function<ResultCode(const std::string&, const std::string&)> onRun;
  std::function<ResultCode(const std::string&, const std::string&)> onStart;
  std::function<size_t(size_t)> pickChild;
  // When set, a failing start still returns 0 and its code comes out of WaitForChild instead.
  bool startsFailLate = false;
  std::vector<fake::ProgramRun> children;  // started and not yet ended
  int peakChildren = 0;
  int year, month, day, hour, minute, second;
  std::string title;
  std::vector<Fault> faults;
  int shortWriteCountdown = 0;   // the write that stops short (0: none)
  int32_t shortWriteBytes = 0;
  std::string fullDirectory;     // upper-cased; "" with fullSet: the current directory
  bool fullSet = false;
  // SysWrite takes from this as a file grows; EraseFile and SysTruncate give bytes back.
  long room = 0;                 // bytes the files below fullDirectory may still grow by
  // Negative means no limit; otherwise the number of blocks that may be held at one time, whatever
  // their sizes.
  int blockLimit = -1;
  int blocksHeld = 0;
  std::set<void*> blocks;  // every block held, given back when the fake run ends
  bool privateScratch = false;
  int scratchMade = 0;                       // scratch directories made so far
  std::set<std::string> scratch;             // live ones, upper-cased
  std::set<std::string> special;             // non-regular files, upper-cased
  // Directories some other run is made to hold, as against locked below, which lists what this run
  // holds.
  std::map<std::string, std::string> held;   // directory (upper-cased) -> holder
  std::vector<int> lockWaits;                // the seconds of every LockDirectory
  std::map<SysHandle, std::string> locked;   // held by this run: handle -> directory
  std::map<std::string, std::string> aliases;  // path -> the file it is (upper-cased)
  std::map<std::string, std::string> twins;    // path (upper-cased) -> its twin's spelling
  bool stopped = false;    // a run-time error stop ended a run
  int stopRequest = 0;     // what StopRequest answers
  bool ended = false;      // EndProgram ended the run
  std::map<std::string, long> bytesRead;     // path (upper-cased) -> bytes read from it
};

World world;
// The jump target of the innermost RunGuarded, null outside one. JumpOut aborts the test program
// when it is null.
std::jmp_buf* guard = nullptr;
ResultCode stopCode = 0;  // the code of the run-time error stop that jumped

// Makes the key for the maps. The cast to unsigned char matters for bytes above 127, which could
// otherwise reach the code page 866 table as negative numbers.
std::string Upper(const std::string& s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(UpperCase866Char(static_cast<unsigned char>(c)));
  return u;
}

// The colon counts as well, so "C:A.ZIP" splits into "C:" and "A.ZIP".
bool IsSeparator(char c) { return c == '\\' || c == ':'; }

// "C:\FILES\A.ZIP" -> "C:\FILES\" and "A.ZIP".
void SplitPath(const std::string& path, std::string& dir, std::string& name) {
  // Without a separator i runs down to 0, leaving dir empty and the whole text in name; "A\" gives
  // dir "A\" and an empty name. dir is assigned before name is cut out, so it must not be the same
  // string as path.
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) i--;
  dir = path.substr(0, i);
  name = path.substr(i);
}

// Expects the closing separator, as SplitPath leaves it. The empty text is the current directory,
// which is there without an entry.
bool DirectoryExists(const std::string& dir) {
  return dir.empty() || world.directories.count(Upper(dir)) > 0;
}

// For a path without closing separator: "A" looks up "A\". A path that already ends in one gets a
// second and is not found.
bool IsDirectoryName(const std::string& path) {
  return !path.empty() && world.directories.count(Upper(path) + "\\") > 0;
}

std::shared_ptr<FileData> FindFile(const std::string& path) {
  auto it = world.files.find(Upper(path));
  return it == world.files.end() ? nullptr : it->second;
}

std::string Text(const ShortString& s) { return std::string(s.ch, s.len); }

// Longer text is cut to kShortCapacity without notice, so a caller that must not lose the tail
// checks the size first, as MakeScratchDirectory does.
ShortString Short(const std::string& s) {
  ShortString r;
  r.len = static_cast<unsigned char>(s.size() < size_t(kShortCapacity) ? s.size() : size_t(kShortCapacity));
  std::memcpy(r.ch, s.data(), r.len);
  return r;
}

// Counts an operation against the faults set up for it; the code of the one
// that strikes now, or 0.
ResultCode Strike(fake::Operation op) {
  // A fault set for the third read goes 3, 2, 1 and strikes as it reaches 0. The loop visits the
  // remaining faults even after one has struck, so that each of them counts this operation too.
  ResultCode code = 0;
  for (size_t i = 0; i < world.faults.size();) {
    Fault& f = world.faults[i];
    if (f.op == op && --f.remaining <= 0) {
      if (code == 0) {
        code = f.code;
        world.faults.erase(world.faults.begin() + i);
        // The erase moved the next fault into place i, so stepping on here would leave that one
        // uncounted.
        continue;
      }
      f.remaining = 1;  // two faults on one operation: the second strikes next
    }
    i++;
  }
  return code;
}

// Whether path lies in the directory whose disk has a limited room left.
bool OnFullDisk(const std::string& path) {
  // A prefix test, so directories below the limited one share its room: with "C:\FILES\" limited,
  // "C:\FILES\SUB\A.ZIP" counts as well.
  if (!world.fullSet) return false;
  std::string upper = Upper(path);
  return upper.compare(0, world.fullDirectory.size(), world.fullDirectory) == 0;
}

bool Matches(const std::string& pattern, const std::string& name) {
  return MatchesDosPattern(pattern.c_str(), name.c_str());
}

// Attributes that keep an entry out of a search unless its mask asks for them. Read-only and
// archive are not among them and so never hide a file.
enum { kKeptOut = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory };

// Fills state from the entry key ("F" + file key or "D" + directory key); false when gone.
bool Describe(const std::string& key, int mask, SearchState& state) {
  std::string dir, name;
  int attributes = 0;
  int32_t size = 0;
  if (key[0] == 'F') {
    auto it = world.files.find(key.substr(1));
    if (it == world.files.end()) return false;
    SplitPath(it->second->path, dir, name);
    attributes = it->second->attributes;
    size = static_cast<int32_t>(it->second->bytes.size());
  } else {
    auto it = world.directories.find(key.substr(1));
    if (it == world.directories.end()) return false;
    // The closing separator is dropped first, or the name would come out empty: "C:\LOG\" becomes
    // "C:\LOG", then dir "C:\" and name "LOG".
    SplitPath(it->second.path.substr(0, it->second.path.size() - 1), dir, name);
    attributes = kAttrDirectory;
  }
  // A file marked by MakeSpecial shows up as a system file, so a search whose mask lacks
  // kAttrSystem passes over it.
  if (key[0] == 'F' && world.special.count(key.substr(1))) attributes |= kAttrSystem;
  // What is left after removing the mask's bits is unwanted: a hidden file under a mask of
  // kAttrDirectory keeps its hidden bit and is skipped, while a mask with kAttrHidden clears it.
  // state has not been touched yet, so a skipped entry leaves the previous result in place.
  if (attributes & kKeptOut & ~mask) return false;
  state.name = Short(name);
  state.attribute = static_cast<unsigned char>(attributes);
  state.time = 0;
  state.size = size;
  return true;
}

// What a search leaves in the caller's SearchState: an index into world.searches, and a mark that
// tells a state filled by FindFirstEntry from one that was not.
struct SearchSlot {
  int32_t id;
  int32_t magic;
};
const int32_t kSearchMagic = 0x4b454c53;
static_assert(sizeof(SearchSlot) <= kSearchDataSize, "kSearchDataSize too small");

// Moves past an entry even when it is gone or masked out, so each key is looked at once only.
ResultCode NextOf(Search& s, SearchState& state) {
  while (s.next < s.keys.size())
    if (Describe(s.keys[s.next++], s.mask, state)) return 0;
  return kErrNoMoreFiles;
}

}  // namespace

// ---- the platform interface -------------------------------------------------------

ResultCode FindFirstEntry(const ShortString& pattern, int mask, SearchState& state) {
  // Stored before anything can fail: after a failed start the id is -1, and FindNextEntry and
  // EndSearch find no search behind it.
  SearchSlot slot = {-1, kSearchMagic};
  std::memcpy(state.sys, &slot, sizeof slot);
  if (ResultCode r = Strike(fake::kFind)) return r;
  std::string dir, name;
  SplitPath(Text(pattern), dir, name);
  if (!DirectoryExists(dir)) return kErrPathNotFound;
  // Pairs of creation order and key, so the sort below lists files and directories mixed, in the
  // order they were made and not by name.
  std::vector<std::pair<long, std::string>> found;
  std::string dirKey = Upper(dir);
  for (auto& f : world.files) {
    std::string d, n;
    SplitPath(f.second->path, d, n);
    if (Upper(d) == dirKey && Matches(name, n)) found.push_back({f.second->order, "F" + f.first});
  }
  for (auto& d : world.directories) {
    const std::string& path = d.second.path;  // drives and roots are no entries
    // MakeDirectory records "C:" and "C:\" too. The first does not end in a backslash and the
    // second has a separator before it, so both are left out, while "C:\LOG\" passes.
    if (path.size() < 2 || path.back() != '\\' || IsSeparator(path[path.size() - 2])) continue;
    std::string parent, n;
    SplitPath(path.substr(0, path.size() - 1), parent, n);
    if (Upper(parent) == dirKey && Matches(name, n)) found.push_back({d.second.order, "D" + d.first});
  }
  std::sort(found.begin(), found.end());
  Search s;
  for (auto& f : found) s.keys.push_back(f.second);
  s.next = 0;
  s.mask = mask;
  s.open = true;
  // No match at all is told as file not found, not as the end of a list, and the search is not
  // recorded, so OpenSearches does not count it.
  if (NextOf(s, state) != 0) return kErrFileNotFound;
  world.searches.push_back(s);
  // Searches are only marked as ended and stay in the vector until Reset, so an index once given
  // out keeps its meaning.
  slot.id = static_cast<int32_t>(world.searches.size() - 1);
  std::memcpy(state.sys, &slot, sizeof slot);
  return 0;
}

ResultCode FindNextEntry(SearchState& state) {
  SearchSlot slot;
  std::memcpy(&slot, state.sys, sizeof slot);
  if (ResultCode r = Strike(fake::kFind)) return r;
  if (slot.magic != kSearchMagic || slot.id < 0 || slot.id >= static_cast<int32_t>(world.searches.size()))
    return kErrNoMoreFiles;
  if (!world.searches[slot.id].open) return kErrNoMoreFiles;  // ended
  return NextOf(world.searches[slot.id], state);
}

// Clears the open mark that OpenSearches counts. A search that failed to start has id -1 and is
// passed over; ending one twice changes nothing.
void EndSearch(SearchState& state) {
  SearchSlot slot;
  std::memcpy(&slot, state.sys, sizeof slot);
  if (slot.magic == kSearchMagic && slot.id >= 0 && slot.id < static_cast<int32_t>(world.searches.size()))
    world.searches[slot.id].open = false;
}

// A start as ProgramRun records it: the arguments, and the command line a
// Win32 child would get for them.
static fake::ProgramRun Recorded(const ShortString& program, const ArgumentList& arguments) {
  fake::ProgramRun run;
  run.program = Text(program);
  char line[kCommandLineCapacity];
  BuildCommandLine(arguments, line, sizeof line);
  run.parameters = line;
  // The whole console text up to this start, which lets a test check what had been told before the
  // program ran.
  run.consoleBefore = world.console;
  for (int i = 1; i <= arguments.count; i++) run.arguments.push_back(Text(Argument(arguments, i)));
  return run;
}

// Why program cannot start, as the layers answer: 0 when it is a file.
static ResultCode WhyNoProgram(const std::string& program) {
  // The name has to match a file as given; no extension is tried.
  std::string dir, name;
  SplitPath(program, dir, name);
  if (!DirectoryExists(dir)) return kErrPathNotFound;
  if (IsDirectoryName(program)) return kErrAccessDenied;
  return FindFile(program) ? 0 : kErrFileNotFound;
}

ResultCode RunProgram(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits) {
  fake::ProgramRun run = Recorded(program, arguments);
  run.limits = limits;
  std::string p = run.program, a = run.parameters;
  // Recorded before the outcome is known, so a start that fails still counts in fake::Runs.
  world.runs.push_back(run);
  // With a handler set, its answer is the result and no program file needs to exist.
  if (world.onRun) {
    auto handler = world.onRun;  // the handler may install another
    return handler(p, a);
  }
  return WhyNoProgram(p);
}

ResultCode StartProgram(const ShortString& program, const ArgumentList& arguments, int tag,
                        const ChildLimits& limits) {
  fake::ProgramRun run = Recorded(program, arguments);
  run.limits = limits;
  std::string p = run.program, a = run.parameters;
  // Checked before the start is recorded, so one refused for lack of a child place does not appear
  // in fake::Runs.
  if (world.children.size() >= static_cast<size_t>(kChildCapacity)) return kErrNoMemory;
  run.tag = tag;
  world.runs.push_back(run);
  ResultCode code;
  if (world.onStart) {
    auto handler = world.onStart;
    code = handler(p, a);
  } else {
    // With only OnRun set the start succeeds, because that handler plays the program's body later,
    // in WaitForChild.
    code = world.onRun ? 0 : WhyNoProgram(p);
  }
  if (code != 0 && !world.startsFailLate) return code;
  // 0 for a start that worked. A failed one gets this far only under StartsFailLate, and then
  // takes up a child place like a running program.
  run.lateFailure = code;
  world.children.push_back(run);
  world.peakChildren = std::max(world.peakChildren, static_cast<int>(world.children.size()));
  return 0;
}

ResultCode WaitForChild(int& tag) {
  if (world.children.empty()) return kErrNoChildren;
  // The test's pick gets the number of running children and answers an index; without a pick the
  // child started first ends first. An index past the end is taken as the last child.
  size_t index = world.pickChild ? world.pickChild(world.children.size()) : 0;
  if (index >= world.children.size()) index = world.children.size() - 1;
  // Copied and removed before the handler runs, so RunningChildren no longer counts this child
  // while its body is played.
  fake::ProgramRun child = world.children[index];
  world.children.erase(world.children.begin() + static_cast<long>(index));
  ResultCode end = 0;
  // Set ahead of the failure return below, so the caller learns which child a late failure belongs
  // to.
  tag = child.tag;
  if (child.lateFailure != 0) return child.lateFailure;
  if (world.onRun) {
    auto handler = world.onRun;
    end = handler(child.program, child.parameters);
  }
  // Only the codes for a time limit or a stop get through; a handler that answers
  // kErrFileNotFound, say, still yields 0 here.
  return end == kErrTimeLimit || end == kErrStopped ? end : 0;  // a body that was ended
}

ResultCode EraseFile(const ShortString& name) {
  if (ResultCode r = Strike(fake::kErase)) return r;
  std::string path = Text(name), dir, n;
  SplitPath(path, dir, n);
  if (!DirectoryExists(dir)) return kErrPathNotFound;
  if (IsDirectoryName(path)) return kErrAccessDenied;
  auto f = FindFile(path);
  if (!f) return kErrFileNotFound;
  if (f->attributes & kAttrReadOnly) return kErrAccessDenied;
  // Done while the size is still at hand; the file's bytes go back to the limited disk's room.
  if (OnFullDisk(path)) world.room += static_cast<long>(f->bytes.size());
  world.files.erase(Upper(path));
  return 0;
}

[[noreturn]] static void JumpOut(ResultCode code, const char* what) {
  if (!guard) {
    std::fprintf(stderr, "%s %d outside fake::RunGuarded\n", what, static_cast<int>(code));
    std::abort();
  }
  // Kept in a global because the jump itself carries only the value 1; RunGuarded returns this
  // code.
  stopCode = code;
  // The stop ends the process: its holds go, and the layer removes its scratch directories.
  world.locked.clear();
  {  // its own scope: nothing allocated is left behind the jump
    // A copy, as RemoveScratchDirectory erases from world.scratch while this loop walks the names.
    std::set<std::string> scratch = world.scratch;
    for (const std::string& dir : scratch) RemoveScratchDirectory(Short(dir));
  }
  std::longjmp(*guard, 1);
}

// Tells that ProgramArgument would return only the leading part of this argument. Positions count
// from 1, and one out of range is not cut.
bool ProgramArgumentCut(int position) {
  return position >= 1 && position <= static_cast<int>(world.arguments.size()) &&
         world.arguments[position - 1].size() > static_cast<size_t>(kShortCapacity);
}

[[noreturn]] void RunError(ResultCode code) {
  char message[kRunErrorLeadCapacity + 16];  // no std::string: the jump would leave it unfreed
  int n = RunErrorLead(code, message);
  // Exactly 10 characters without a terminator; the 16 bytes added to the lead's capacity leave
  // room for them.
  std::memcpy(message + n, "0000:0000.", 10);
  n += 10;
  RecordStop(message, n);
  world.console.append(message, static_cast<size_t>(n));
  world.console += "\r\n";
  // Set here and not in EndProgram, which sets ended instead; Stopped and Ended thus tell the two
  // ways out apart.
  world.stopped = true;
  JumpOut(code, "Runtime error");
}

int StopRequest() { return world.stopRequest; }

[[noreturn]] void EndProgram(ResultCode code) {
  // Has to come before JumpOut, which does not return.
  FlushOpenFiles();
  world.ended = true;
  JumpOut(code, "EndProgram");
}

ShortString ProgramArgument(int position) {
  if (position < 1 || position > static_cast<int>(world.arguments.size())) return Short("");
  return Short(world.arguments[position - 1]);
}

DateReading CurrentDate() {
  static const int offset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year.
  int y = world.year - (world.month < 3);
  // The weekday comes out as 0 for Sunday up to 6 for Saturday. The index (month + 11) % 12 turns
  // month 1 into 0 and month 12 into 11.
  int weekday = (y + y / 4 - y / 100 + y / 400 + offset[(world.month + 11) % 12] + world.day) % 7;
  return {world.year, world.month, world.day, weekday};
}

TimeReading CurrentTime() { return {world.hour, world.minute, world.second, 0}; }

void* GetBlock(unsigned size) {
  // RunError does not return, so nothing is allocated or counted past the limit. A limit of 2 lets
  // two blocks be held and stops at the third, until one is freed.
  if (world.blockLimit >= 0 && world.blocksHeld >= world.blockLimit) RunError(kErrHeapOverflow);
  world.blocksHeld++;
  // The block comes zeroed, and a size of 0 still asks for one byte.
  void* block = std::calloc(1, size ? size : 1);
  // A jump out of a run skips the code that would free its blocks; Reset frees whatever is still
  // listed here.
  world.blocks.insert(block);
  return block;
}

void FreeBlock(void* block, unsigned) {
  if (!block) return;
  world.blocksHeld--;
  world.blocks.erase(block);
  std::free(block);
}

void SetWindowTitle(const ShortString& text) { world.title = Text(text); }

// ---- raw file services ---------------------------------------------------------------

ResultCode SysOpen(const ShortString& name, int how, SysHandle& handle) {
  bool create = how == kSysCreate || how == kSysCreateNew;
  // Both ways of creating count against kCreate faults and the others against kOpen. A struck open
  // changes nothing, not even an existing file's contents.
  if (ResultCode r = Strike(create ? fake::kCreate : fake::kOpen)) return r;
  std::string path = Text(name), dir, n;
  SplitPath(path, dir, n);
  if (!DirectoryExists(dir)) return kErrPathNotFound;
  if (n.empty() || IsDirectoryName(path)) return kErrAccessDenied;
  auto f = FindFile(path);
  if (f && world.special.count(Upper(path))) return kErrNotRegular;
  if (how == kSysCreateNew && f) return kErrAccessDenied;
  if (create) {
    if (f && (f->attributes & kAttrReadOnly)) return kErrAccessDenied;
    if (f) {
      // The same record is emptied, not replaced: the file keeps its first spelling, its
      // attributes and its place in the order, and other handles on it see it empty.
      f->bytes.clear();
    } else {
      f = std::make_shared<FileData>(FileData{path, "", kAttrArchive, world.order++});
      world.files[Upper(path)] = f;
    }
  } else {
    if (!f) return kErrFileNotFound;
    if (how == kSysUpdate && (f->attributes & kAttrReadOnly)) return kErrAccessDenied;
  }
  handle = world.nextHandle++;
  world.handles[handle] = Handle{f, 0, how != kSysRead};
  return 0;
}

ResultCode SysRead(SysHandle handle, void* buffer, int32_t count, int32_t& done) {
  // Zeroed before anything can fail, so done is valid beside an error code. At the end of the file
  // the result is 0 with done 0.
  done = 0;
  if (ResultCode r = Strike(fake::kRead)) return r;
  auto it = world.handles.find(handle);
  if (it == world.handles.end()) return kErrInvalidHandle;
  Handle& h = it->second;
  int32_t size = static_cast<int32_t>(h.file->bytes.size());
  if (h.position < size && count > 0) {
    // With 10 bytes in the file, position 8 and count 5, only 2 are read. A position past the end
    // does not get here.
    done = size - h.position < count ? size - h.position : count;
    std::memcpy(buffer, h.file->bytes.data() + h.position, done);
    h.position += done;
    world.bytesRead[Upper(h.file->path)] += done;
  }
  return 0;
}

ResultCode SysWrite(SysHandle handle, const void* buffer, int32_t count, int32_t& done) {
  done = 0;
  if (ResultCode r = Strike(fake::kWrite)) return r;
  auto it = world.handles.find(handle);
  if (it == world.handles.end()) return kErrInvalidHandle;
  Handle& h = it->second;
  if (!h.writable) return kErrAccessDenied;
  // The countdown runs on every write that reaches this line: ShortenWrite(2, 3) leaves the first
  // write whole and stores 3 bytes of a second one of 10. The result is still 0, so only done
  // shows the loss.
  if (world.shortWriteCountdown > 0 && --world.shortWriteCountdown == 0 && count > world.shortWriteBytes)
    count = world.shortWriteBytes;
  if (OnFullDisk(h.file->path)) {
    long size = static_cast<long>(h.file->bytes.size());
    // Overwriting bytes that are there costs no room: with size 100, position 90 and count 30, the
    // growth is 20.
    long growth = h.position + count > size ? h.position + count - size : 0;
    if (growth > world.room) {
      // What fits is the part inside the file plus the room left: size 100, position 90 and room 5
      // give 15 bytes, and the file ends at 105. This too returns 0 with a smaller done.
      count = static_cast<int32_t>(size - h.position + world.room);
      if (count < 0) count = 0;
      world.room = 0;
    } else {
      world.room -= growth;
    }
  }
  std::string& bytes = h.file->bytes;
  // After a seek past the end, the gap is filled with zero bytes before the text goes in.
  if (static_cast<int32_t>(bytes.size()) < h.position + count) bytes.resize(h.position + count);
  bytes.replace(h.position, count, static_cast<const char*>(buffer), count);
  h.position += count;
  done = count;
  return 0;
}

ResultCode SysSeek(SysHandle handle, int32_t offset, int whence, int32_t& position) {
  if (ResultCode r = Strike(fake::kSeek)) return r;
  auto it = world.handles.find(handle);
  if (it == world.handles.end()) return kErrInvalidHandle;
  Handle& h = it->second;
  int32_t base = whence == kSeekSet ? 0 : whence == kSeekCurrent ? h.position
                                                                   : static_cast<int32_t>(h.file->bytes.size());
  // The handle keeps its old position and the output is not set. Seeking past the end is allowed.
  if (base + offset < 0) return 131;  // DOS: negative seek
  h.position = base + offset;
  position = h.position;
  return 0;
}

ResultCode SysTruncate(SysHandle handle) {
  if (ResultCode r = Strike(fake::kTruncate)) return r;
  auto it = world.handles.find(handle);
  if (it == world.handles.end()) return kErrInvalidHandle;
  Handle& h = it->second;
  if (!h.writable) return kErrAccessDenied;
  if (OnFullDisk(h.file->path) && h.position < static_cast<int32_t>(h.file->bytes.size()))
    world.room += static_cast<long>(h.file->bytes.size()) - h.position;
  // Sets the size to the current position, so after a seek past the end it lengthens the file with
  // zero bytes.
  h.file->bytes.resize(h.position);
  return 0;
}

ResultCode SysClose(SysHandle handle) {
  auto it = world.handles.find(handle);
  if (it == world.handles.end()) return kErrInvalidHandle;
  world.handles.erase(it);  // closed even when the close is made to fail
  if (ResultCode r = Strike(fake::kClose)) return r;
  return 0;
}

void SysWriteConsole(const char* text, int32_t count) { world.console.append(text, count); }
void SysConsoleLineEnd() { world.console += "\r\n"; }
void ErrorWrite(const ShortString& text) { world.errorOutput.append(text.ch, text.len); }
void ErrorLineEnd() { world.errorOutput += "\r\n"; }

ResultCode SysLock(SysHandle) { return 0; }
ResultCode SysUnlock(SysHandle) { return 0; }

// ---- runs side by side ---------------------------------------------------------------

ResultCode MakeScratchDirectory(const ShortString& parent, ShortString& made) {
  std::string dir = Text(parent);
  // The parent itself is handed back and not listed as scratch, so RemoveScratchDirectory later
  // leaves it and its files alone.
  if (!world.privateScratch) {
    made = parent;
    return 0;
  }
  if (ResultCode r = Strike(fake::kCreate)) return r;
  if (!DirectoryExists(dir)) return kErrPathNotFound;
  char name[16];
  // Numbers run on and are not used again before Reset: "KEL00001\", then "KEL00002\".
  std::snprintf(name, sizeof name, "KEL%05d\\", ++world.scratchMade);
  std::string path = dir + name;
  // Checked before the directory is made, as Short would cut the text and made would name
  // something else.
  if (path.size() > size_t(kShortCapacity)) return kErrNameTooLong;
  fake::MakeDirectory(path);
  world.scratch.insert(Upper(path));
  made = Short(path);
  return 0;
}

ResultCode RemoveScratchDirectory(const ShortString& made) {
  std::string key = Upper(Text(made));
  // Only directories listed by MakeScratchDirectory are emptied and removed; any other gives 0 and
  // stays.
  if (!world.scratch.count(key)) return 0;
  world.scratch.erase(key);
  // The key ends in a separator, so this prefix takes the directory's whole contents without
  // touching one whose name merely begins alike.
  for (auto it = world.files.begin(); it != world.files.end();)
    it = it->first.compare(0, key.size(), key) == 0 ? world.files.erase(it) : std::next(it);
  for (auto it = world.directories.begin(); it != world.directories.end();)
    it = it->first.compare(0, key.size(), key) == 0 ? world.directories.erase(it) : std::next(it);
  return 0;
}

ResultCode LockDirectory(const ShortString& directory, int seconds, DirectoryLock& lock,
                         ShortString& holder) {
  // Cleared first, so that a lock that was refused makes UnlockDirectory do nothing.
  lock.held = false;
  holder = Short("");
  // The wait is only noted. A directory held by another run is answered with kErrLocked at once,
  // so tests lose no time here.
  world.lockWaits.push_back(seconds);
  std::string key = Upper(Text(directory));
  if (!DirectoryExists(Text(directory))) return kErrPathNotFound;
  auto other = world.held.find(key);
  if (other != world.held.end()) {
    holder = Short(other->second);
    return kErrLocked;
  }
  lock.held = true;  // a directory this run holds already is held again: the holds nest
  lock.handle = world.nextHandle++;
  world.locked[lock.handle] = key;
  return 0;
}

void UnlockDirectory(DirectoryLock& lock) {
  if (!lock.held) return;
  lock.held = false;
  world.locked.erase(lock.handle);
}

// The file a path names: itself, or what an alias makes it.
static std::string Identity(const std::string& path) {
  // Followed for one step only: an alias of an alias is not resolved further.
  auto alias = world.aliases.find(Upper(path));
  return alias != world.aliases.end() ? alias->second : Upper(path);
}

bool SameFile(const ShortString& a, const ShortString& b) {
  std::string ia = Identity(Text(a)), ib = Identity(Text(b));
  // Two equal names of a file that is not there are not the same file.
  return FindFile(ia) && FindFile(ib) && ia == ib;
}

bool CaseTwins(const ShortString& name, ShortString& first, ShortString& second) {
  auto it = world.twins.find(Upper(Text(name)));
  auto f = FindFile(Text(name));
  // Needs both a twin noted by CaseTwin and the file itself; otherwise first and second are left
  // as they were.
  if (it == world.twins.end() || !f) return false;
  std::string dir, n;
  SplitPath(f->path, dir, n);
  first = Short(f->path);
  second = Short(dir + it->second);
  return true;
}

// ---- the test side -------------------------------------------------------------------

namespace fake {

void Reset() {
  // Comes first, while the handles and files of the last run are still in world.
  ResetFileLayer();
  // What a run-time error stop left held, as the end of a real process frees it.
  for (void* block : world.blocks) std::free(block);
  world.blocks.clear();
  world.files.clear();
  world.directories.clear();
  world.order = 0;
  world.handles.clear();
  world.nextHandle = 5;
  world.searches.clear();
  world.stopped = false;
  world.console.clear();
  world.errorOutput.clear();
  world.arguments.clear();
  world.runs.clear();
  world.onRun = nullptr;
  world.onStart = nullptr;
  world.pickChild = nullptr;
  world.startsFailLate = false;
  world.children.clear();
  world.peakChildren = 0;
  // Gives each test the same clock, so the time stamps in its log are known in advance.
  SetClock(2024, 3, 7, 9, 5, 3);
  world.title.clear();
  world.faults.clear();
  world.shortWriteCountdown = 0;
  world.fullSet = false;
  world.fullDirectory.clear();
  world.room = 0;
  world.blockLimit = -1;
  world.blocksHeld = 0;
  world.privateScratch = false;
  world.scratchMade = 0;
  world.scratch.clear();
  world.special.clear();
  world.held.clear();
  world.lockWaits.clear();
  world.locked.clear();
  world.aliases.clear();
  world.twins.clear();
  world.stopRequest = 0;
  world.ended = false;
  world.bytesRead.clear();
}

void MakeDirectory(const std::string& path) {
  std::string p = path;
  if (p.empty()) return;
  if (!IsSeparator(p.back())) p += '\\';
  // Records every directory on the way: "C:\FILES\" enters "C:", "C:\" and "C:\FILES\". One
  // already there keeps its spelling and order.
  for (size_t i = 0; i < p.size(); i++)
    if (IsSeparator(p[i])) {
      std::string prefix = p.substr(0, i + 1);
      std::string key = Upper(prefix);
      if (!world.directories.count(key)) world.directories[key] = Directory{prefix, world.order++};
    }
}

void PutFile(const std::string& path, const std::string& bytes, int attributes) {
  std::string dir, name;
  SplitPath(path, dir, name);
  // A mistake in a test's setup, so the program is aborted instead of an error being returned.
  if (!DirectoryExists(dir) || name.empty()) {
    std::fprintf(stderr, "fake::PutFile: no directory for %s\n", path.c_str());
    std::abort();
  }
  auto f = FindFile(path);
  if (f) {
    // The record is kept, so the file's order stays and handles already open see the new bytes.
    f->bytes = bytes;
    f->attributes = attributes;
  } else {
    world.files[Upper(path)] = std::make_shared<FileData>(FileData{path, bytes, attributes, world.order++});
  }
}

bool HasFile(const std::string& path) { return FindFile(path) != nullptr; }

// A missing file and an empty one both give an empty text; HasFile tells them apart.
std::string FileBytes(const std::string& path) {
  auto f = FindFile(path);
  return f ? f->bytes : std::string();
}

void SetAttributes(const std::string& path, int attributes) {
  if (auto f = FindFile(path)) f->attributes = attributes;
}

bool HasDirectory(const std::string& path) {
  return DirectoryExists(!path.empty() && path.back() != '\\' ? path + "\\" : path);
}

// Takes the file away whatever its attributes, without counting against erase faults or giving
// room back, unlike EraseFile.
void RemoveFile(const std::string& path) {
  world.files.erase(Upper(path));
  world.special.erase(Upper(path));
}

std::vector<std::string> Files() {
  std::vector<std::pair<long, std::string>> all;
  for (auto& f : world.files) all.push_back({f.second->order, f.second->path});
  std::sort(all.begin(), all.end());
  std::vector<std::string> paths;
  for (auto& f : all) paths.push_back(f.second);
  return paths;
}

void PrivateScratch(bool on) { world.privateScratch = on; }
std::vector<std::string> ScratchDirectories() {
  std::vector<std::string> live(world.scratch.begin(), world.scratch.end());
  return live;
}
// Sets a mark only. SysOpen answers kErrNotRegular once a file of that name exists as well.
void MakeSpecial(const std::string& path) { world.special.insert(Upper(path)); }
// The directory needs its closing separator, as LockDirectory compares the whole text.
void HoldDirectory(const std::string& directory, const std::string& holder) {
  world.held[Upper(directory)] = holder;
}
std::vector<int> LockWaits() { return world.lockWaits; }
int DirectoriesLocked() { return static_cast<int>(world.locked.size()); }
void Alias(const std::string& path, const std::string& file) { world.aliases[Upper(path)] = Upper(file); }
void CaseTwin(const std::string& path, const std::string& twinName) { world.twins[Upper(path)] = twinName; }

// Directory locks are kept apart and not counted; DirectoriesLocked gives those.
int OpenHandles() { return static_cast<int>(world.handles.size()); }

long BytesRead(const std::string& path) {
  auto it = world.bytesRead.find(Upper(path));
  return it == world.bytesRead.end() ? 0 : it->second;
}

int OpenSearches() {
  return static_cast<int>(std::count_if(world.searches.begin(), world.searches.end(),
                                        [](const Search& s) { return s.open; }));
}

bool Stopped() { return world.stopped; }

std::string Console() { return world.console; }
std::string ErrorOutput() { return world.errorOutput; }
void ClearConsole() { world.console.clear(); }
void SetArguments(const std::vector<std::string>& arguments) { world.arguments = arguments; }

void SetClock(int year, int month, int day, int hour, int minute, int second) {
  world.year = year;
  world.month = month;
  world.day = day;
  world.hour = hour;
  world.minute = minute;
  world.second = second;
}

std::string WindowTitle() { return world.title; }

std::vector<ProgramRun> Runs() { return world.runs; }

void OnRun(std::function<ResultCode(const std::string&, const std::string&)> handler) {
  world.onRun = std::move(handler);
}

void OnStart(std::function<ResultCode(const std::string&, const std::string&)> handler) {
  world.onStart = std::move(handler);
}

void StartsFailLate(bool late) { world.startsFailLate = late; }

void PickEndingChild(std::function<size_t(size_t)> pick) { world.pickChild = std::move(pick); }

int RunningChildren() { return static_cast<int>(world.children.size()); }

int PeakChildren() { return world.peakChildren; }

// Counts from this call on: 1 is the next operation of that kind. Several faults may wait
// together, and a number below 1 sets none.
void FailOperation(Operation op, int nth, ResultCode code) {
  if (nth >= 1) world.faults.push_back(Fault{op, nth, code});
}

// A negative number lifts the limit. Without its closing separator, "C:\LOG" would take in
// "C:\LOG2\" as well.
void LimitRoom(const std::string& directory, long bytes) {
  world.fullSet = bytes >= 0;
  world.fullDirectory = Upper(directory);
  world.room = bytes;
}

void ShortenWrite(int nth, int bytes) {
  world.shortWriteCountdown = nth;
  world.shortWriteBytes = bytes;
}

void RequestStop(int code) { world.stopRequest = code; }
bool Ended() { return world.ended; }

// Blocks already held count towards the limit, so a limit at or below BlocksHeld makes the very
// next GetBlock stop.
void LimitBlocks(int limit) { world.blockLimit = limit; }
int BlocksHeld() { return world.blocksHeld; }

int RunGuarded(const std::function<void()>& body) {
  std::jmp_buf here;
  // Saved so that guarded runs can nest: a stop ends the innermost one, and the outer target is
  // put back on both ways out.
  std::jmp_buf* outer = guard;
  guard = &here;
  // setjmp gives 0 on the direct call and 1 when JumpOut comes back here. The jump runs no
  // destructors for objects the body still had alive.
  if (setjmp(here) == 0) {
    body();
    guard = outer;
    // Stands for a body that returned by itself; a stop gives its code instead.
    return -1;
  }
  guard = outer;
  return stopCode;
}

}  // namespace fake
