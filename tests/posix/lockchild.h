// lockchild.h — other processes that hold or try a directory lock, for the layer tests run on POSIX hosts.
#ifndef KELMOOR_TESTS_POSIX_LOCKCHILD_H
#define KELMOOR_TESTS_POSIX_LOCKCHILD_H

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

#endif
