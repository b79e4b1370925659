// jobs.h — the one way every file goes: a queue of the files in flight of one directory
// or of consecutive ones, each file's programs run one after another, up to JOBS of
// them side by side in scratch directories of their own, and every file's lines written
// at its turn, in the order a run of one file at a time writes them.
#ifndef KELMOOR_JOBS_JOBS_H
#define KELMOOR_JOBS_JOBS_H

#include "area/area.h"
#include "area/lists.h"
#include "config/tables.h"
#include "log/log.h"
#include "platform/platform.h"

struct JobQueue;
struct Job;
struct Pass;

enum {
  kPassCapacity = kChildCapacity > 1 ? 6 : 1,                   // passes with files in flight
  kQueueCapacity = kChildCapacity > 1 ? 4 * kChildCapacity : 1  // files and pass marks in flight
};

// What a direction does with a pass and each of its files.
struct PassSteps {
  bool bbs2diz;
  bool skipsFiles;                           // the walk passes over SKIPFILE names without a word
  bool (*open)(Pass& pass);                  // once its places are found: false, its files left
                                             // alone; sets the jobs it may have (PassJobs)
  void (*close)(Pass& pass);                 // after every file's turn
  void (*begin)(JobQueue& queue, Job& job);  // the file is taken
  void (*resume)(JobQueue& queue, Job& job); // the program it started has ended
  void (*turn)(JobQueue& queue, Job& job);   // every file before it is finished
  // Whether the file of path may start a program; false where it surely does not (it
  // is then taken while JOBS programs run, without a scratch directory of its own).
  bool (*mayStart)(Pass& pass, const ShortString& path);
};

// One directory's pass as its files go through the queue.
struct Pass {
  bool inUse;
  bool closed;              // no more of its files are taken (a lost snapshot, a held directory)
  unsigned char opened;     // how far the direction's start went (its own steps)
  int jobs;                 // files of its own that may run side by side
  Run* run;
  const PassSteps* steps;
  ShortString directory;
  Places places;            // found and checked once, when the pass began
  ListedNames* listed;      // DIZ2BBS: what the snapshot lists
  ListLookup* lookup;       // BBS2DIZ: the list's entries
  PassHold hold;
  ListedNames snapshotNames;  // where listed and lookup point, in the pass's time
  ListLookup entries;
};

// A scratch directory of a file's own, made once for the run's JOBS.
struct ScratchSlot {
  bool taken;
  unsigned char clear;           // no file at kClearDiz's or kClearTmp's name, in any letter
                                 // case: no child ran in it since it was made sure of
  ShortString dizFile, tmpFile;  // its DIZNAME and TMPNAME
  Places places;                 // a file's places in it: its list and scratch file per file
};
// The files' scratch directories, inside a private home of the run in TMPDIR.
struct JobsSetUp {
  ShortString home;
  ShortString madeFor[3];        // the TMPDIR, DIZNAME and TMPNAME they were made for
  ScratchSlot slot[kChildCapacity];
  // Passes' private directories in TMPDIR given back at their ends, for the next
  // passes to take: each is made once for the run, as a pass of JOBS 1 makes its own.
  ShortString spare[kPassCapacity];
  int spares;
};

enum { kClearDiz = 1, kClearTmp = 2 };

// kJobEnded: its program was waited for and has ended; the job goes on from there.
enum { kJobFree = 0, kJobRunning = 1, kJobEnded = 2, kJobDone = 3 };
// What an entry of the queue is: a file, or where a pass's lines begin or it ends.
enum { kFileJob = 0, kPassStart = 1, kPassEnd = 2 };

struct Job {
  unsigned char kind;
  unsigned char state;
  unsigned char stage;      // the direction's own step (which table runs)
  bool alone;               // in the pass's own places, its programs waited for and its
                            // lines written at once, as one file at a time runs
  bool finish;              // the direction's last step is still to be done at the turn
  bool ranArchiver;         // an ARCHIVER was tried for the file
  KInt nextEntry;           // the table entry to look at next
  int slot;                 // its scratch directory of its own, -1 none
  const ArchiverEntry* program;  // the one started last
  ResultCode childEnd;      // how its child ended: 0 by itself, it was ended (WasEnded), or
                            // any other code: it did not start after all (a layer's late word)
  unsigned char report;     // how that start is told (FailureReport)
  Pass* pass;
  const Places* places;     // the pass's, or those of its own scratch directory
  ShortString path;         // the file
  DirectoryLock here;       // BBS2DIZ alone: the current directory its description file lies in
  HeldLines lines;          // what it wrote before its turn
};

struct JobQueue {
  int jobs;                     // children running at most
  int running;                  // children running now
  Job job[kQueueCapacity];      // a child's tag is the index of its job
  int order[kQueueCapacity];    // the jobs in flight, in the order their files came
  int first, count;
  JobsSetUp* setUp;             // 0 until JOBS above 1 needs it
  int slots, freeSlots;
};

// The files a pass may have in flight: JOBS within 1 and kChildCapacity, or 1 when
// the tables cannot run side by side (then said once per run and direction).
int PassJobs(Run& run, bool bbs2diz);
// The line "JOBS n: reason, one file at a time", once per run and direction.
void TellFallback(Run& run, bool bbs2diz, const ShortString& reason);

// A pass over the directory text names, its files taken into the run's queue behind
// those of the directories before it (when they may share it; else those finish first).
// Its lines come after theirs, and its end (the hold let go) after its last file's turn.
void TakeDirectory(Run& run, const ShortString& text, const PassSteps& steps);
// Every pass under way finished: before a line that changes the run, and at its end.
void FinishPasses();
// An empty queue for a run that begins: nothing in flight, no scratch directories.
void StartQueue();
// The scratch directories of the files' own removed, at the run's end.
void CloseJobs(Run& run);

// A pass before its start: in use for run and the direction's steps, nothing done yet.
void ReadyPass(Pass& pass, Run& run, const PassSteps& steps);

// The queue's own steps (queue.cc), which the visit (visit.cc) takes.
JobQueue& RunQueue();             // the run's one queue (static: it is kept off the stack)
// A pass that may outlive its directory line, while files follow; 0 when every one is
// in use, and always where one program runs at a time.
Pass* FreePass();
bool PassInFlight(const ShortString& directory);  // a pass of that directory has files in flight
// The scratch directories of the files' own for jobs above 1, made the first time
// (or again when TMPDIR, DIZNAME or TMPNAME changed); false (said) when there are none:
// the pass then takes one file at a time.
bool SetUpJobs(JobQueue& queue, Pass& pass, int jobs);
bool JobsSetUpFor(const JobQueue& queue, const SettingsRecord& settings);
// A pass's private directory the next pass may take (0: none); TakeLentDirectory once it
// took it; KeepPassDirectory gives one back at a pass's end (false: the pass removes it).
const ShortString* LendPassDirectory(JobQueue& queue, const SettingsRecord& settings);
void TakeLentDirectory(JobQueue& queue);
bool KeepPassDirectory(JobQueue& queue, const SettingsRecord& settings, const ShortString& made);
// A file taken into the queue (RoomForJob, or RoomForEntry where it starts no program);
// alone: in the pass's own places; else, where it may start a program, in a scratch
// directory of its own.
Job& AddJob(JobQueue& queue, Pass& pass, const ShortString& path, bool alone, bool program);
Job& AddMark(JobQueue& queue, Pass& pass, int kind);  // a pass's start or end, done at once
const Places* NextFreePlaces(JobQueue& queue);        // those the next file would get; 0 none
bool RoomForJob(const JobQueue& queue);
bool RoomForEntry(const JobQueue& queue);          // for a file that starts no program
Job& FirstJob(JobQueue& queue);
void DropFirstJob(JobQueue& queue);
void FreeIdleSlot(JobQueue& queue, Job& job);         // a job done with nothing left for its turn
// The next step of the files in flight: the first file's turn once it is done (turn
// set: finish it and DropFirstJob), else a job whose child ended (continue it),
// waiting as long as until asks; 0 when there is nothing more to do until then.
// kUntilRoom gives 0 as soon as there is room, before any turn: the new file's child
// then starts before the turns are written; kUntilEntry as soon as there is room for a
// file that starts no program.
enum { kUntilTurnsTaken, kUntilRoom, kUntilEntry, kUntilEmpty };
Job* NextJobStep(JobQueue& queue, int until, bool& turn);

// The visit of every file of the pass's directory, through the queue.
void VisitFiles(JobQueue& queue, Pass& pass);
// One file of the pass taken (trouble not empty: it is left alone with that line);
// its steps go on until its turn or until the queue has room for another.
void TakeFile(JobQueue& queue, Pass& pass, const ShortString& path, const ShortString& trouble);
// Whether that file may start a program (PassSteps::mayStart where files go side by side).
bool MayStartProgram(const JobQueue& queue, Pass& pass, const ShortString& path, const ShortString& trouble);
void FinishFiles(JobQueue& queue);  // every file in flight finished

// What a file's steps write goes to the log as it is written when the file goes alone;
// else it is held for its turn. A job's steps run inside these.
void BeginJobLines(Job& job);
void EndJobLines(Job& job);

// Starts entry for job's file in its places (archiver: an ARCHIVER line). False when
// it did not start, told as how says. An alone job's program is waited for: the job
// has then ended (kJobEnded) and goes on with its next step.
bool StartJobProgram(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                     FailureReport how);
// A layer may learn only later that a start it took failed: the child's end then holds
// the start's code. That is told here as StartJobProgram tells a failed start, and the
// job goes on as after one (its next program): its steps see an end by itself.
void TellLateStartFailure(Job& job);
// The scratch file name of job cleared as ClearScratch does, at no cost where the job's
// scratch directory of its own is known to hold no file of that name; TouchJobFiles:
// what is known of it goes, as when a program runs there or the job writes in it.
ResultCode ClearJobFile(JobQueue& queue, Job& job, const ShortString& name);
void TouchJobFiles(JobQueue& queue, Job& job);
// After a child of job was ended (WasEnded(job.childEnd)): the file is left for a
// later run (LogLeftForLaterRun, scratch the file it extracts into or empty), and the
// job is done.
void LeaveJobForLaterRun(Job& job, const ShortString& scratch);

// Whether an entry runs side by side safely: a DEARCHIVER that extracts into @tmpDir,
// an ARCHIVER that stores the description file under its bare name wherever it lies.
bool ExtractsIntoScratch(const ArchiverEntry& entry);
bool StoresBareName(const ArchiverEntry& entry);

#endif
