/* floor.c — the benchmark's anchor: the same archiver starts as kelmoor's, with nothing
 * else around them, and a timer that measures a command with its peak memory.
 *   floor time RESULT PROGRAM ARGS...  runs PROGRAM (output thrown away), writes
 *                                       "seconds peak-KB own-peak-KB" to RESULT: the
 *                                       peak of PROGRAM and the programs it waited for,
 *                                       and that of PROGRAM alone (the highest of
 *                                       its resident memory read every millisecond)
 *   floor cpu RESULT PROGRAM ARGS...   runs PROGRAM (output thrown away), writes
 *                                       "seconds own-cpu children-cpu" to RESULT:
 *                                       the processor seconds of PROGRAM itself and
 *                                       of the programs it waited for
 *   floor diz2bbs AREA/ TMP/ UNZIP      per archive: UNZIP's extraction, the text
 *                                       appended to AREA/files.bbs, the file removed
 *   floor bbs2diz AREA/ TMP/ UNZIP      per archive: UNZIP's extraction, the file
 *                                       looked for and removed
 *   floor describe AREA/ TMP/ UNZIP ZIP per archive: UNZIP's extraction, which finds
 *                                       none; a description written and ZIP's run
 *                                       to add it; the file removed
 *   ... JOBS                            any of the three with JOBS archives in
 *                                       flight, each in a directory of its own under
 *                                       TMP/, each taken as its program ends
 *   floor diz2bbs @DIRS TMP/ UNZIP JOBS a section: every directory named in the file
 *                                       DIRS (one a line, each ending in /) in turn,
 *                                       the archives its files.bbs lists left out, and
 *                                       the next directory's started while the last
 *                                       ones of the one before still run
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

/* Starts argv with output to /dev/null when quiet; its id. */
static pid_t Start(char** argv, int quiet) {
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
  return child;
}

/* Starts argv with output to /dev/null when quiet; its status and resource use. With
 * own set, the child's own resident memory is read every millisecond while it runs
 * and the highest reading kept. */
static int Run(char** argv, int quiet, struct rusage* use, long* own) {
  pid_t child = Start(argv, quiet);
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

/* The processor time process pid has spent, in seconds, from the scheduler's own
 * count (/proc/PID/schedstat, nanoseconds); -1 when it cannot be read. */
static double OwnCpu(pid_t pid) {
  char path[64];
  unsigned long long ns;
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE* in = fopen(path, "r");
  if (!in) return -1;
  int got = fscanf(in, "%llu", &ns);
  fclose(in);
  return got == 1 ? ns / 1e9 : -1;
}

/* Like Time, but the figures are the program's own processor time, read while it
 * is a zombie (its end seen, not yet reaped), and that of all it waited for. */
static int Cpu(const char* result, char** argv) {
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = Start(argv, 1);
  siginfo_t info;
  while (waitid(P_PID, (id_t)child, &info, WEXITED | WNOWAIT) != 0)
    if (errno != EINTR) Fail("waitid");
  clock_gettime(CLOCK_MONOTONIC, &end);
  double own = OwnCpu(child);
  struct rusage use;
  int status;
  if (wait4(child, &status, 0, &use) < 0) Fail("wait4");
  double all = use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec / 1e6;
  FILE* out = fopen(result, "w");
  if (!out) Fail(result);
  fprintf(out, "%.6f %.6f %.6f\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9,
          own, own < 0 ? -1 : all > own ? all - own : 0);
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

struct Area {
  const char* dir;
  char *unzip, *zip;  /* zip: "describe", the archiver run when nothing was extracted */
  int list;           /* "diz2bbs": the list appended to; else -1 */
};

/* One archive in flight: its extraction into tmp, and in "describe" its archiving. */
struct Slot {
  pid_t child;
  int stage;  /* 0: the extraction runs; 1: the archiver runs */
  const struct Area* area;
  char tmp[1024], name[256];
};

static pid_t Spawn(char** argv) {
  pid_t child;
  int error = posix_spawn(&child, argv[0], NULL, NULL, argv, environ);
  if (error != 0) {
    errno = error;
    Fail(argv[0]);
  }
  return child;
}

static void StartExtraction(const struct Area* a, struct Slot* slot) {
  slot->area = a;
  char archive[4096];
  snprintf(archive, sizeof archive, "%s%s", a->dir, slot->name);
  char* argv[] = {a->unzip, "-o", "-qq", "-C", "-j", archive, "file_id.diz", "-d", slot->tmp, NULL};
  slot->stage = 0;
  slot->child = Spawn(argv);
}

/* No description was extracted: one is written beside and the archiver adds it. */
static void StartArchiving(const struct Area* a, struct Slot* slot) {
  char archive[4096], diz[4096];
  snprintf(archive, sizeof archive, "%s%s", a->dir, slot->name);
  snprintf(diz, sizeof diz, "%sFILE_ID.DIZ", slot->tmp);
  int out = open(diz, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || write(out, "Described.\r\n", 12) != 12 || close(out) != 0) Fail(diz);
  char* argv[] = {a->zip, "-q", "-j", archive, diz, NULL};
  slot->stage = 1;
  slot->child = Spawn(argv);
}

/* A slot whose child ended: its next program started, or its file taken; whether
 * the slot is free. */
static int Continue(struct Slot* slot) {
  const struct Area* a = slot->area;
  char diz[4096];
  slot->child = 0;
  const char* found = Extracted(slot->tmp, diz, sizeof diz);
  if (!found && a->zip && slot->stage == 0) {
    StartArchiving(a, slot);
    return 0;
  }
  if (!found) return 1;
  if (a->list >= 0 && slot->stage == 0) {
    char text[8192];
    int in = open(diz, O_RDONLY);
    ssize_t got = in < 0 ? 0 : read(in, text, sizeof text);
    if (in >= 0) close(in);
    char head[300];
    int h = snprintf(head, sizeof head, "%-15s", slot->name);
    if (write(a->list, head, (size_t)h) != h || (got > 0 && write(a->list, text, (size_t)got) != got))
      Fail("files.bbs");
  }
  unlink(diz);
  return 1;
}

/* Waits until one of the slots is free again; that slot. */
static struct Slot* WaitForSlot(struct Slot* slots, int jobs) {
  for (;;) {
    int status;
    pid_t done = waitpid(-1, &status, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) Fail("waitpid");
    for (int i = 0; i < jobs; i++)
      if (slots[i].child == done && Continue(&slots[i])) return &slots[i];
  }
}

static struct Slot* MakeSlots(const char* tmp, int jobs) {
  struct Slot* slots = calloc((size_t)jobs, sizeof *slots);
  if (!slots) Fail("calloc");
  for (int i = 0; i < jobs; i++) {
    if (jobs == 1) snprintf(slots[i].tmp, sizeof slots[i].tmp, "%s", tmp);
    else snprintf(slots[i].tmp, sizeof slots[i].tmp, "%sfloor%d/", tmp, i);
    if (jobs > 1 && mkdir(slots[i].tmp, 0700) != 0 && errno != EEXIST) Fail(slots[i].tmp);
  }
  return slots;
}

static void DropSlots(struct Slot* slots, int jobs) {
  for (int i = 0; i < jobs && jobs > 1; i++) rmdir(slots[i].tmp);
  free(slots);
}

static int OpenList(const char* dir) {
  char path[4096];
  snprintf(path, sizeof path, "%sfiles.bbs", dir);
  int list = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (list < 0) Fail(path);
  return list;
}

/* The names dir's files.bbs lists (the first word of each line), one string
 * with each name between newlines; an empty string when there is no list. */
static char* ListedNames(const char* dir) {
  char path[4096], line[1024];
  snprintf(path, sizeof path, "%sfiles.bbs", dir);
  size_t size = 2, used = 1;
  char* names = malloc(size);
  if (!names) Fail("malloc");
  strcpy(names, "\n");
  FILE* list = fopen(path, "r");
  if (!list) return names;
  while (fgets(line, sizeof line, list)) {
    size_t n = strcspn(line, " \t\r\n");
    if (n == 0) continue;
    while (used + n + 2 > size) names = realloc(names, size *= 2);
    if (!names) Fail("realloc");
    memcpy(names + used, line, n);
    used += n;
    names[used++] = '\n';
    names[used] = '\0';
  }
  fclose(list);
  return names;
}

static int IsListed(const char* names, const char* name) {
  size_t n = strlen(name);
  for (const char* at = strcasestr(names, name); at; at = strcasestr(at + 1, name))
    if (at[-1] == '\n' && at[n] == '\n') return 1;
  return 0;
}

/* Starts the archives of area a's directory, skipping those in listed (may be
 * null); busy counts the slots taken so far. */
static void Walk(const struct Area* a, const char* listed, struct Slot* slots, int jobs, int* busy) {
  DIR* d = opendir(a->dir);
  if (!d) Fail(a->dir);
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    size_t n = strlen(e->d_name);
    if (n < 4 || strcasecmp(e->d_name + n - 4, ".zip") != 0) continue;
    if (listed && IsListed(listed, e->d_name)) continue;
    struct Slot* slot = *busy < jobs ? &slots[(*busy)++] : WaitForSlot(slots, jobs);
    snprintf(slot->name, sizeof slot->name, "%s", e->d_name);
    StartExtraction(a, slot);
  }
  closedir(d);
}

static void WaitForAll(struct Slot* slots, int jobs, int busy) {
  for (int left = busy < jobs ? busy : jobs; left > 0; left--) WaitForSlot(slots, jobs);
}

static int Areas(const char* mode, const char* dir, const char* tmp, char* unzip, char* zip, int jobs) {
  struct Area a = {dir, unzip, zip, -1};
  if (strcmp(mode, "diz2bbs") == 0) a.list = OpenList(dir);
  struct Slot* slots = MakeSlots(tmp, jobs);
  int busy = 0;
  Walk(&a, NULL, slots, jobs, &busy);
  WaitForAll(slots, jobs, busy);
  DropSlots(slots, jobs);
  if (a.list >= 0) close(a.list);
  return 0;
}

/* Closes the lists of areas[0..walked) that no slot in flight works for. */
static void CloseFinished(struct Area* areas, size_t walked, const struct Slot* slots, int jobs) {
  for (size_t i = 0; i < walked; i++) {
    int busy = 0;
    for (int j = 0; j < jobs; j++)
      if (slots[j].child != 0 && slots[j].area == &areas[i]) busy = 1;
    if (!busy && areas[i].list >= 0) {
      close(areas[i].list);
      areas[i].list = -1;
    }
  }
}

/* A DIZ2BBS section over the directories named in the file dirs, one queue for all. */
static int Section(const char* dirs, const char* tmp, char* unzip, int jobs) {
  FILE* in = fopen(dirs, "r");
  if (!in) Fail(dirs);
  size_t count = 0, size = 16;
  struct Area* areas = malloc(size * sizeof *areas);
  char line[4096];
  while (areas && fgets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == '\0') continue;
    if (count == size) areas = realloc(areas, (size *= 2) * sizeof *areas);
    if (!areas) break;
    struct Area a = {strdup(line), unzip, NULL, -1};
    areas[count++] = a;
  }
  fclose(in);
  if (!areas) Fail("malloc");
  struct Slot* slots = MakeSlots(tmp, jobs);
  int busy = 0;
  for (size_t i = 0; i < count; i++) {
    char* listed = ListedNames(areas[i].dir);
    areas[i].list = OpenList(areas[i].dir);  /* open while files of it may be in flight */
    Walk(&areas[i], listed, slots, jobs, &busy);
    free(listed);
    if (i % 64 == 63) CloseFinished(areas, i, slots, jobs);
  }
  WaitForAll(slots, jobs, busy);
  DropSlots(slots, jobs);
  CloseFinished(areas, count, slots, jobs);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && strcmp(argv[1], "time") == 0) return Time(argv[2], argv + 3);
  if (argc >= 4 && strcmp(argv[1], "cpu") == 0) return Cpu(argv[2], argv + 3);
  int describe = argc >= 6 && strcmp(argv[1], "describe") == 0;
  int jobs = argc == 6 + describe ? atoi(argv[5 + describe]) : 1;
  int area = (argc == 5 + describe || argc == 6 + describe) && jobs >= 1;
  if (area && strcmp(argv[1], "diz2bbs") == 0 && argv[2][0] == '@')
    return Section(argv[2] + 1, argv[3], argv[4], jobs);
  if (area && (describe || strcmp(argv[1], "diz2bbs") == 0 || strcmp(argv[1], "bbs2diz") == 0))
    return Areas(argv[1], argv[2], argv[3], argv[4], describe ? argv[5] : NULL, jobs);
  fprintf(stderr,
          "usage: floor time|cpu RESULT PROGRAM ARGS... | floor diz2bbs|bbs2diz AREA/|@DIRS TMP/ UNZIP [JOBS]\n"
          "       | floor describe AREA/ TMP/ UNZIP ZIP [JOBS]\n");
  return 2;
}
