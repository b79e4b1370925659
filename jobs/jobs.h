// jobs.h — the one way every file of a pass goes: a queue of files in flight, each
// with its programs run one after another, up to JOBS of them side by side in scratch
// directories of their own, every file's lines written at its turn in the order the files came.
#ifndef KELMOOR_JOBS_JOBS_H
#define KELMOOR_JOBS_JOBS_H

#include "area/area.h"
#include "config/tables.h"
#include "platform/platform.h"

// What a file's turn writes, kept until every file before it is finished, so that
// the log and console read as a run of one archiver at a time would write them.
// A note is a line told as a failed start is (FailureReport), a plain text with its
// line end or without, the start of the file's line, or the window title.
enum {
  kNoteConsole = kReportOnConsole,
  kNoteLine = kReportAsLine,
  kNoteError = kReportAsError,
  kNoteRaw,
  kNotePartial,
  kNoteStatus,
  kNoteText
};
struct JobNote {
  unsigned char kind;
  ShortString text;
  JobNote* next;
};

struct ListedNames;
struct ListLookup;

// One directory's pass as its files go through the queue.
struct Pass {
  Run* run;
  bool bbs2diz;
  bool closed;              // no more of its files are taken (a lost snapshot, a held directory)
  ShortString directory;
  Places places;            // found and checked once, when the pass began
  ListedNames* listed;      // DIZ2BBS: what the snapshot lists
  ListLookup* lookup;       // BBS2DIZ: the list's entries
  PassHold hold;
};

// The start of a pass over the directory text names (BeginPass): the directory held,
// its scratch directory made (HoldPass) and its places found. False, after an error
// line, when it is left alone; nothing is held then.
bool BeginDirectoryPass(Run& run, const ShortString& text, bool bbs2diz, Pass& pass);
void EndDirectoryPass(Pass& pass);  // lets go what BeginDirectoryPass holds

// kJobEnded: its program was waited for and has ended; the job goes on from there.
enum { kJobFree = 0, kJobRunning = 1, kJobEnded = 2, kJobDone = 3 };

struct Job {
  unsigned char state;
  unsigned char stage;      // the direction's own step (which table runs)
  bool alone;               // in the pass's own places, its programs waited for and its
                            // lines written at once, as one file at a time runs
  bool finish;              // the direction's last step is still to be done at the turn
  bool ranArchiver;         // an ARCHIVER was tried for the file
  KInt nextEntry;           // the table entry to look at next
  const ArchiverEntry* program;  // the one started last
  ResultCode childEnd;      // how its child ended: 0 by itself, else it was ended (WasEnded)
  Pass* pass;
  const Places* places;     // the pass's, or own (alone or not)
  ShortString path;         // the file
  DirectoryLock here;       // BBS2DIZ alone: the current directory its description file lies in
  JobNote* notes;
  JobNote* lastNote;
  Places own;               // the places in its scratch directory of its own, found once
};

struct JobQueue {
  int jobs;                     // children running at most
  int running;                  // children running now
  int slots;                    // files in flight at most
  bool ownScratch;              // each slot has a scratch directory of its own
  Job job[kChildCapacity];      // a child's tag is the index of its job
  int order[kChildCapacity];    // the jobs in flight, in the order their files came
  int first, count;
};

// What a direction does with each of its files.
struct FileSteps {
  void (*begin)(JobQueue& queue, Job& job);   // the file is taken
  void (*resume)(JobQueue& queue, Job& job);  // the child it started has ended
  void (*turn)(JobQueue& queue, Job& job);    // its turn: every file before it is finished
  bool skipsFiles;  // the walk passes over the SKIPFILE names without a word
};

// The files a pass may have in flight: JOBS within 1 and kChildCapacity, or 1 when
// the tables cannot run side by side (then said once per run and direction).
int PassJobs(Run& run, bool bbs2diz);
// The line "JOBS n: reason, one file at a time", once per run and direction.
void TellFallback(Run& run, bool bbs2diz, const ShortString& reason);

// The queue for a pass whose scratch place is places.scratchDir. With jobs above 1 it
// makes a private scratch directory inside it for each of up to twice as many files in
// flight (at most kChildCapacity), so that a slow file holds up the finished ones
// behind it and not the starts; when one cannot be made, or the scratch names would
// not fit behind it, it says so and the queue takes one file at a time.
void OpenJobs(JobQueue& queue, Pass& pass, int jobs);
JobQueue& PassQueue();  // the run's one queue (static: the jobs' paths are kept off the stack)
void CloseJobs(JobQueue& queue, Run& run);        // removes the scratch directories

// The visit of every file of the pass's directory, through the queue.
void VisitFiles(JobQueue& queue, Pass& pass, const FileSteps& steps);
// One file of the pass taken (trouble not empty: it is left alone with that line);
// its steps go on until its turn or until the queue has room for another.
void TakeFile(JobQueue& queue, Pass& pass, const FileSteps& steps, const ShortString& path,
              const ShortString& trouble);
void FinishFiles(JobQueue& queue, const FileSteps& steps);  // every file in flight finished

// The queue's own steps (queue.cc), which the visit (visit.cc) takes.
Job& NextFreeJob(JobQueue& queue);                // the one AddJob takes; count < slots
// A file taken into the queue (count < slots); alone: in the pass's own places.
Job& AddJob(JobQueue& queue, Pass& pass, const ShortString& path, bool alone);
bool RoomForJob(const JobQueue& queue);           // a free slot and fewer than jobs children
Job& FirstJob(JobQueue& queue);
void DropFirstJob(JobQueue& queue);               // its notes given back
// The next step of the files in flight: the first file's turn once it is done (turn
// set: finish it and DropFirstJob), else a job whose child ended (continue it),
// waiting as long as until asks; 0 when there is nothing more to do until then.
// kUntilRoom gives 0 as soon as there is room, before any turn: the new file's child
// then starts before the turns are written.
enum { kUntilTurnsTaken, kUntilRoom, kUntilEmpty };
Job* NextJobStep(JobQueue& queue, int until, bool& turn);

void AddNote(Job& job, int kind, const ShortString& text);  // written at once when alone
void EndJob(Job& job, int kind, const ShortString& text);  // a last note, and the job is done
void WriteNotes(ActivityLog& log, Job& job);      // the held ones, in the order they were added

// Starts entry for job's file in its places (archiver: an ARCHIVER line). False when
// it did not start, noted to be told as how says. An alone job's program is waited
// for: the job has then ended (kJobEnded) and goes on with its next step.
bool StartJobProgram(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                     FailureReport how);
// After a child of job was ended (WasEnded(job.childEnd)): the file is left for a
// later run (LeaveForLaterRun, scratch the file it extracts into or empty), its lines
// noted, and the job is done.
void LeaveJobForLaterRun(Job& job, const ShortString& scratch);

// Whether an entry runs side by side safely: a DEARCHIVER that extracts into @tmpDir,
// an ARCHIVER that stores the description file under its bare name wherever it lies.
bool ExtractsIntoScratch(const ArchiverEntry& entry);
bool StoresBareName(const ArchiverEntry& entry);

#endif
