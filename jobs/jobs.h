// jobs.h — archivers of several files side by side (JOBS): the files in flight of a
// pass, each with a scratch directory of its own, finished in the order they came.
#ifndef KELMOOR_JOBS_JOBS_H
#define KELMOOR_JOBS_JOBS_H

#include "area/area.h"
#include "config/tables.h"
#include "platform/platform.h"

// What a file's turn writes, kept until every file before it is finished, so that
// the log and console read as a run of one archiver at a time would write them.
// A note is a line told as a failed start is (FailureReport), a plain text with its
// line end or without, or the window title.
enum {
  kNoteConsole = kReportOnConsole,
  kNoteLine = kReportAsLine,
  kNoteError = kReportAsError,
  kNoteRaw,
  kNoteStatus,
  kNoteText
};
struct JobNote {
  unsigned char kind;
  ShortString text;
  JobNote* next;
};

enum { kJobFree = 0, kJobRunning = 1, kJobDone = 2 };

struct Job {
  unsigned char state;
  unsigned char stage;      // the direction's own step (which table runs)
  bool finish;              // the direction's last step is still to be done at the turn
  bool ranArchiver;         // an ARCHIVER was tried for the file
  KInt nextEntry;           // the table entry to look at next
  const ArchiverEntry* program;  // the one started last
  ResultCode childEnd;      // how its child ended: 0 by itself, else it was ended (WasEnded)
  ShortString path;         // the file
  ShortString scratch;      // its scratch directory, the closing separator included
  JobNote* notes;
  JobNote* lastNote;
};

struct JobQueue {
  Run* run;                     // the run whose pass it serves, from OpenJobs on
  int jobs;                     // children running at most
  int running;                  // children running now
  int slots;                    // files in flight at most
  Job job[kChildCapacity];      // a child's tag is the index of its job
  int order[kChildCapacity];    // the jobs in flight, in the order their files came
  int first, count;
};

// The files a pass may have in flight: JOBS within 1 and kChildCapacity, or 1 when
// the tables cannot run side by side (then said once per run and direction).
int PassJobs(Run& run, bool bbs2diz);
// The line "JOBS n: reason, one file at a time", once per run and direction.
void TellFallback(Run& run, bool bbs2diz, const ShortString& reason);

// Makes the scratch directories in the pass's scratch place for up to jobs children
// (private ones, MakeScratchDirectory): twice as many
// files may be in flight, so that a slow file holds up the finished ones behind it
// and not the starts. False (with a log line) when one cannot be made, or when the
// scratch names would not fit behind it: the pass then runs one file at a time.
bool OpenJobs(JobQueue& queue, Run& run, int jobs, bool bbs2diz);
// Whether another file may be taken: a free slot and fewer than jobs children.
bool RoomForJob(const JobQueue& queue);
void CloseJobs(JobQueue& queue);                  // removes the scratch directories

Job& NextFreeJob(JobQueue& queue);                // the one AddJob takes; count < slots
Job& AddJob(JobQueue& queue, const ShortString& path);  // count < slots
int JobIndex(const JobQueue& queue, const Job& job);
bool FirstJobDone(const JobQueue& queue);
Job& FirstJob(JobQueue& queue);
void DropFirstJob(JobQueue& queue);               // its notes given back
// Waits for a child of the queue: the index of its job, or -1 when none runs.
int WaitForJob(JobQueue& queue);

// The next step of a pass with files in flight: the first file's turn once it is done
// (turn set: finish it and DropFirstJob), else the job whose child ended (continue
// it), waiting as long as until asks; 0 when there is nothing more to do until then.
// kUntilRoom gives 0 as soon as there is room, before any turn: the new file's child
// then starts before the turns are written.
enum { kUntilTurnsTaken, kUntilRoom, kUntilEmpty };
Job* NextJobStep(JobQueue& queue, int until, bool& turn);

void AddNote(Job& job, int kind, const ShortString& text);
void EndJob(Job& job, int kind, const ShortString& text);  // a last note, and the job is done
void WriteNotes(ActivityLog& log, Job& job);      // in the order they were added

// Starts entry for job's file with its scratch directory as @tmpDir and, for an
// ARCHIVER, file (the description file written there) as @FDiz. False when it did
// not start, noted to be told as how says.
bool StartInScratch(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                    FailureReport how);
// Whether the programs that would run for path (its DEARCHIVERs, in BBS2DIZ its
// ARCHIVERs too) get their parameters whole with the next free job's scratch names,
// which are longer than the pass's own. When they do not, the file goes alone, as one
// at a time runs it, and the fallback is told.
bool FitsInScratch(JobQueue& queue, const ShortString& path, bool bbs2diz);
// After a child of job was ended (WasEnded(job.childEnd)): the file is left for a
// later run (LeaveForLaterRun, scratch the file it extracts into or empty), its lines
// noted, and the job is done.
void LeaveJobForLaterRun(JobQueue& queue, Job& job, const ShortString& scratch);
// scratch + DIZNAME, "./"-led when relative
ShortString JobDescriptionFile(const SettingsRecord& settings, const Job& job);

// Whether an entry runs side by side safely: a DEARCHIVER that extracts into @tmpDir,
// an ARCHIVER that stores the description file under its bare name wherever it lies.
bool ExtractsIntoScratch(const ArchiverEntry& entry);
bool StoresBareName(const ArchiverEntry& entry);

// The visit of every file of directory with up to jobs files in flight; false when
// it cannot run so (nothing visited): then the files go one after another.
struct ListedNames;
struct ListLookup;
bool UpdateSideBySide(Run& run, const ShortString& directory, int jobs, ListLookup& lookup);
bool ImportSideBySide(Run& run, const ShortString& directory, int jobs, ListedNames& listed);

#endif
