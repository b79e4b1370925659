/* floor.c — the benchmark's anchor: the same archiver starts as kelmoor's, with nothing
 * else around them, and a timer that measures a command with its peak memory.
 *   floor time RESULT PROGRAM ARGS...  runs PROGRAM (output thrown away), writes
 *                                       "seconds peak-KB own-peak-KB" to RESULT: the
 *                                       peak of PROGRAM and the programs it waited for,
 *                                       and that of PROGRAM alone (the highest of
 *                                       its resident memory read every millisecond)
 *   floor diz2bbs AREA/ TMP/ UNZIP      per archive: UNZIP's extraction, the text
 *                                       appended to AREA/files.bbs, the file removed
 *   floor bbs2diz AREA/ TMP/ UNZIP      per archive: UNZIP's extraction, the file
 *                                       looked for and removed
 * The archives are taken in the order the directory gives them, as kelmoor takes them. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static void Fail(const char* what) {
  perror(what);
  exit(2);
}

/* The resident memory of process pid now, in KB, counted page by page (the Rss of
 * smaps_rollup; VmHWM is summed from per-CPU counters and may be off by megabytes on
 * a machine with many cores); 0 when it cannot be read. */
static long OwnResident(pid_t pid) {
  char path[64], line[128];
  long kb = 0;
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
  FILE* rollup = fopen(path, "r");
  if (!rollup) return 0;
  while (fgets(line, sizeof line, rollup))
    if (strncmp(line, "Rss:", 4) == 0) kb = strtol(line + 4, NULL, 10);
  fclose(rollup);
  return kb;
}

/* Starts argv with output to /dev/null when quiet; its status and resource use. With
 * own set, the child's own resident memory is read every millisecond while it runs
 * and the highest reading kept. */
static int Run(char** argv, int quiet, struct rusage* use, long* own) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t child;
  int error = posix_spawn(&child, argv[0], &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    Fail(argv[0]);
  }
  int status;
  if (own) {
    *own = 0;
    for (;;) {
      pid_t done = wait4(child, &status, WNOHANG, use);
      if (done < 0) Fail("wait4");
      if (done == child) return status;
      long kb = OwnResident(child);
      if (kb > *own) *own = kb;
      struct timespec pause = {0, 1000000};
      nanosleep(&pause, NULL);
    }
  }
  if (wait4(child, &status, 0, use) < 0) Fail("wait4");
  return status;
}

static int Time(const char* result, char** argv) {
  struct timespec start, end;
  struct rusage use;
  long own;
  clock_gettime(CLOCK_MONOTONIC, &start);
  Run(argv, 1, &use, &own);
  clock_gettime(CLOCK_MONOTONIC, &end);
  FILE* out = fopen(result, "w");
  if (!out) Fail(result);
  fprintf(out, "%.6f %ld %ld\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9,
          use.ru_maxrss, own);
  return fclose(out) == 0 ? 0 : 2;
}

/* The extracted description file, in the letter case the archive gave it; NULL when none. */
static const char* Extracted(const char* tmp, char* path, size_t size) {
  struct stat st;
  snprintf(path, size, "%sFILE_ID.DIZ", tmp);
  if (stat(path, &st) == 0) return path;
  snprintf(path, size, "%sfile_id.diz", tmp);
  return stat(path, &st) == 0 ? path : NULL;
}

static int Areas(int diz2bbs, const char* area, const char* tmp, char* unzip) {
  DIR* d = opendir(area);
  if (!d) Fail(area);
  int list = -1;
  if (diz2bbs) {
    char path[4096];
    snprintf(path, sizeof path, "%sfiles.bbs", area);
    list = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (list < 0) Fail(path);
  }
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    size_t n = strlen(e->d_name);
    if (n < 4 || strcasecmp(e->d_name + n - 4, ".zip") != 0) continue;
    char archive[4096], diz[4096];
    snprintf(archive, sizeof archive, "%s%s", area, e->d_name);
    char* argv[] = {unzip, "-o", "-qq", "-C", "-j", archive, "file_id.diz", "-d", (char*)tmp, NULL};
    struct rusage use;
    Run(argv, 0, &use, NULL);
    if (!Extracted(tmp, diz, sizeof diz)) continue;
    if (diz2bbs) {
      char text[8192];
      int in = open(diz, O_RDONLY);
      ssize_t got = in < 0 ? 0 : read(in, text, sizeof text);
      if (in >= 0) close(in);
      char head[300];
      int h = snprintf(head, sizeof head, "%-15s", e->d_name);
      if (write(list, head, (size_t)h) != h || (got > 0 && write(list, text, (size_t)got) != got))
        Fail("files.bbs");
    }
    unlink(diz);
  }
  closedir(d);
  if (list >= 0) close(list);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && strcmp(argv[1], "time") == 0) return Time(argv[2], argv + 3);
  if (argc == 5 && strcmp(argv[1], "diz2bbs") == 0) return Areas(1, argv[2], argv[3], argv[4]);
  if (argc == 5 && strcmp(argv[1], "bbs2diz") == 0) return Areas(0, argv[2], argv[3], argv[4]);
  fprintf(stderr, "usage: floor time RESULT PROGRAM ARGS... | floor diz2bbs|bbs2diz AREA/ TMP/ UNZIP\n");
  return 2;
}
