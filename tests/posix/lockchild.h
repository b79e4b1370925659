// lockchild.h — other processes that hold or try a directory lock, or leave scratch directories, for the layer tests run on POSIX hosts.
#ifndef KELMOOR_TESTS_POSIX_LOCKCHILD_H
#define KELMOOR_TESTS_POSIX_LOCKCHILD_H

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "tests/testutil.h"

// A child that holds place until it is killed: its pid once it holds it, -1 when it
// could not take it.
inline pid_t HoldDirectoryInChild(const std::string& place) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    DirectoryLock lock;
    ShortString who;
    char ok = LockDirectory(S(place), 1, lock, who) == 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char ok = 0;
  bool held = read(ready[0], &ok, 1) == 1 && ok == 'y';
  close(ready[0]);
  close(ready[1]);
  if (held) return child;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

// Whether another process finds place held.
inline bool HeldElsewhere(const std::string& place) {
  pid_t child = fork();
  if (child == 0) {
    DirectoryLock other;
    ShortString who;
    bool held = LockDirectory(S(place), 0, other, who) == kErrLocked;
    UnlockDirectory(other);  // let go as a process's end does, also where _exit cannot
    _exit(held ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How another run ends once it has made its scratch directory.
enum RunEnd { kRunExits, kRunIsKilled, kRunLives };

// Another run makes its scratch directory in place (the layer's spelling of the
// directory stage, which holds nothing else) with what a pass leaves there: a file,
// and a file's own directory inside holding one. Then the directory is moved to dest,
// so that nothing else is near it while it is made. The run exits without removing
// it, is killed, or lives on until killed: its pid, -1 when it could not.
inline pid_t ScratchOfAnotherRun(const std::string& place, const std::string& stage, const std::string& dest,
                                 RunEnd end) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t run = fork();
  if (run == 0) {
    ShortString pass, job;
    TextFile f;
    bool made = MakeScratchDirectory(S(place), pass) == 0 && MakeScratchDirectory(pass, job) == 0;
    for (const ShortString& name : {pass + Str("FALLES.BBS"), job + Str("FILE_ID.DIZ")}) {
      AssignText(f, name);
      made = made && CreateText(f) == 0;
      WriteText(f, Str("left by a pass"));
      CloseText(f);
    }
    char ok = made && TakeFailure() == 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1 || end == kRunExits) _exit(0);
    pause();
    _exit(0);
  }
  char ok = 0;
  bool made = read(ready[0], &ok, 1) == 1 && ok == 'y';
  close(ready[0]);
  close(ready[1]);
  if (end != kRunLives || !made) {
    if (end != kRunExits || !made) kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
  }
  std::string moved = "mv '" + stage + "'/* '" + dest + "'";
  return made && system(moved.c_str()) == 0 ? run : -1;
}

// A later run makes its scratch directory in place, then removes it: 0, or the first code
// that was not.
inline ResultCode LaterRunIn(const std::string& place) {
  pid_t run = fork();
  if (run == 0) {
    ShortString made;
    ResultCode r = MakeScratchDirectory(S(place), made);
    _exit(r == 0 ? RemoveScratchDirectory(made) : r);
  }
  int status = 0;
  waitpid(run, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif
