// fake_platform.h — an in-memory platform for the core tests: a fake disk with
// DOS-family names (case-insensitive, "\" and ":"), a recorded console, a set
// clock, recorded program starts and failures on cue.
#ifndef KELMOOR_TESTS_FAKE_PLATFORM_H
#define KELMOOR_TESTS_FAKE_PLATFORM_H

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

// Back to a fresh state: empty disk (the current directory "" always exists),
// empty console, no arguments, no runs, clock at 07.03.2024 09:05:03, no faults.
void Reset();

// ---- disk ------------------------------------------------------------------
// Paths are used as given: "C:\FILES\A.ZIP" lies in directory "C:\FILES\",
// "A.ZIP" in the current directory "". Letter case is ignored when looking up.
void MakeDirectory(const std::string& path);          // "C:\FILES" or "C:\FILES\"
void PutFile(const std::string& path, const std::string& bytes,
             int attributes = kAttrArchive);          // directory must exist
bool HasFile(const std::string& path);
bool HasDirectory(const std::string& path);           // "C:\FILES" or "C:\FILES\"
std::string FileBytes(const std::string& path);       // "" when absent
void SetAttributes(const std::string& path, int attributes);  // kAttrReadOnly: opens for writing fail 5
void RemoveFile(const std::string& path);
std::vector<std::string> Files();                     // every file path, in creation order
int OpenHandles();                                    // files the core holds open now
long BytesRead(const std::string& path);              // read from files of that path since Reset
int OpenSearches();             // searches that found an entry and were not ended by EndSearch

// ---- runs side by side, identity ----------------------------------------------
// Off (the default): MakeScratchDirectory gives its parent back, as on DOS. On:
// it makes parent + "KELnnnnn\" and RemoveScratchDirectory removes it and its files.
void PrivateScratch(bool on);
std::vector<std::string> ScratchDirectories();        // live ones, upper-cased
void MakeSpecial(const std::string& path);            // a FIFO or device: opens give 106
// Another run holds directory (a prefix): LockDirectory answers 33 and holder.
void HoldDirectory(const std::string& directory, const std::string& holder);
std::vector<int> LockWaits();                         // the seconds of each LockDirectory
int DirectoriesLocked();                              // held by this run now
void Alias(const std::string& path, const std::string& file);  // path is file (a link)
// The directory of path also holds twinName, the same name in another letter case.
void CaseTwin(const std::string& path, const std::string& twinName);

// ---- console, arguments, clock ----------------------------------------------
std::string Console();          // all standard output so far (line end: CR LF)
void ClearConsole();
std::string ErrorOutput();      // all standard error so far (line end: CR LF)
void SetArguments(const std::vector<std::string>& arguments);  // ProgramArgument(1..)
void SetClock(int year, int month, int day, int hour, int minute, int second);
std::string WindowTitle();      // the last SetWindowTitle text ("" when none)

// ---- programs -------------------------------------------------------------
struct ProgramRun {
  std::string program;
  std::string parameters;       // the arguments as a Win32 command line (platform/cmdline.h)
  std::string consoleBefore;    // Console() at the moment of the start
  int tag = -1;                 // StartProgram's tag; -1 for RunProgram
  std::vector<std::string> arguments;
  ChildLimits limits = kNoLimits;  // what it was allowed
  ResultCode lateFailure = 0;   // StartsFailLate: the start's failure, given as its end
};
std::vector<ProgramRun> Runs();
// Called for each RunProgram after it is recorded (with the parameters as
// ProgramRun holds them); it may change the disk.
// Its result is RunProgram's (0: started). Without a handler, every start is 0
// for a program path that exists on the fake disk and 2 for one that does not.
void OnRun(std::function<ResultCode(const std::string& program, const std::string& parameters)> handler);
// Children of StartProgram: the OnRun handler is their body, called when WaitForChild
// takes the child's end; its result is unused, except that kErrTimeLimit or
// kErrStopped (a child that ran past its time limit, or was ended on a stop: the
// handler asks for the stop itself, fake::RequestStop) is what WaitForChild gives, as
// RunProgram gives it. Their start result is the OnStart handler's; without one 0
// when an OnRun handler is set or the program exists on the fake disk, 2 otherwise.
void OnStart(std::function<ResultCode(const std::string& program, const std::string& parameters)> handler);
// Which running child ends at the next WaitForChild: pick gets the number of
// running children and returns the index of one, in start order (default 0, the
// oldest).
void PickEndingChild(std::function<size_t(size_t running)> pick);
// With late set, StartProgram takes a start that fails (but for a full table) and
// WaitForChild gives the failure as that child's end, its body never run: a layer
// that starts programs beside the caller's work and learns only later.
void StartsFailLate(bool late);
int RunningChildren();
int PeakChildren();             // the most children that ran at once since Reset

// ---- faults and the run-time error stop -------------------------------------
enum Operation { kOpen, kCreate, kRead, kWrite, kSeek, kTruncate, kClose, kErase, kFind };
// Make the nth (1 = next) operation of that kind fail with code, once.
void FailOperation(Operation op, int nth, ResultCode code);
// Make the nth write put down only bytes bytes and report no error (a full disk).
void ShortenWrite(int nth, int bytes);
// The disk of directory (and all below it) has bytes left: writes that would grow
// its files further put down what fits and stop short, as on a full disk; cutting and
// erasing files there gives room back. -1: no limit.
void LimitRoom(const std::string& directory, long bytes);
// Blocks: make GetBlock fail (run-time error 203) once more than limit are held.
void LimitBlocks(int limit);     // -1: no limit
int BlocksHeld();

// From now on StopRequest answers code (0: no stop asked for), as after a signal.
void RequestStop(int code);
bool Ended();                    // EndProgram ended the run (not the error stop)

// Runs body; returns -1 when it ends normally, else the code of the run-time
// error stop or of EndProgram that ended it (the stop's message is on the console).
int RunGuarded(const std::function<void()>& body);
bool Stopped();                 // a run-time error stop ended a run since Reset

}  // namespace fake

#endif
