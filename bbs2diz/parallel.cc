// parallel.cc — BBS2DIZ with the presence checks and archivers of several archives
// running at once, each with a description file of its own; each archive's log lines
// are written at its turn, in the order of the search.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/toolkit.h"
#include "text/wording.h"

static JobQueue& Queue = Jobs;

enum { kPresenceCheck = 0, kAddingDescription = 1, kLeftAlone = 2 };  // Job.stage

static void LeaveAlone(Job& job, const ShortString& line) {
  job.stage = kLeftAlone;
  EndJob(job, kNoteError, line);
}

// The description from the list, written in the job's scratch directory for its
// archivers; then the matching archivers, one after another, as for one at a time.
static void StartNextArchiver(Job& job) {
  while (const ArchiverEntry* entry = NextFitting(Archivers, job.path, job.nextEntry)) {
    AddNote(job, kNoteRaw, Str(kAddingDescriptionText));
    AddNote(job, kNoteStatus, Str("adding description to ") + job.path);
    job.ranArchiver = true;
    if (StartInScratch(*entry, Queue, job, true, kReportAsLine)) return;  // its end comes back here
  }
  if (!job.ranArchiver) AddNote(job, kNoteRaw, Str(""));  // ends the line the check opened
  job.state = kJobDone;
}

static void StartAdding(Job& job, ListLookup& lookup) {
  job.stage = kAddingDescription;
  job.nextEntry = 0;
  ArchiveUpdate update;  // written out at once: one archive's lines at a time
  StartUpdate(update, job.path);
  ShortString file;  // the job's description file, "./" in front at most
  if (!JoinPath(job.scratch, Settings.DIZNAME, file) || Length(file) + 2 > kShortCapacity ||
      !CollectDescription(update, &lookup)) {  // a cut path would name another file
    EndJob(job, kNoteError, Str("Path too long, file left alone: ") + job.path);
    return;
  }
  WriteDescriptionFile(update, JobDescriptionFile(job));
  StartNextArchiver(job);
}

// The presence check's dearchivers, one after another into the job's scratch
// directory; after the last, the scratch file tells whether the archive has one.
static void StartNextDearchiver(Job& job, ListLookup& lookup) {
  while (const ArchiverEntry* entry = NextFitting(Dearchivers, job.path, job.nextEntry))
    if (StartInScratch(*entry, Queue, job, false, kReportOnConsole)) return;
  ShortString scratch, twins;
  JoinPath(job.scratch, Settings.TMPNAME, scratch);  // fits: BeginArchive made sure
  if (FindCaseTwins(scratch, "archive", twins)) {  // which one is its own cannot be told
    EndJob(job, kNoteError, twins);
    return;
  }
  if (!EntryExists(scratch, kAttrArchive)) {
    CheckScratchTakesFile(scratch);
    StartAdding(job, lookup);
    return;
  }
  ResultCode code = EraseFile(scratch);
  if (code != 0) RunError(code);
  CheckFailure();
  EndJob(job, kNoteRaw, Str(" ....skip"));
}

static void BeginArchive(Job& job, ListLookup& lookup) {
  if (Dearchivers.count <= 0) {  // nothing can tell: every archive gets its description
    StartAdding(job, lookup);
    return;
  }
  ShortString scratch;
  if (!JoinPath(job.scratch, Settings.TMPNAME, scratch)) {  // the answer is unknown
    LeaveAlone(job, Str("Path too long, file left alone: ") + job.path);
    return;
  }
  ResultCode code = ClearScratch(scratch);
  if (code != 0) {  // the answer is unknown: the archive is left alone
    EndJob(job, kNoteError, ScratchFailure(code, scratch));
    return;
  }
  StartNextDearchiver(job, lookup);
}

static void ContinueArchive(Job& job, ListLookup& lookup) {
  if (job.stage == kPresenceCheck)
    StartNextDearchiver(job, lookup);
  else
    StartNextArchiver(job);
}

static void FinishArchive(Job& job) {
  if (job.stage != kLeftAlone) {
    LogPartial(Log, Str(" [-] -> searching for desc of ") + job.path);
    ShowStatus(Log, Str("Searching for desc of ") + job.path);
  }
  WriteNotes(job);
}

// Finishes the files whose turn came and continues those whose child ended, until.
static void TakeSteps(int until, ListLookup& lookup) {
  bool turn;
  while (Job* job = NextJobStep(Queue, until, turn)) {
    if (!turn) {
      ContinueArchive(*job, lookup);
      continue;
    }
    FinishArchive(*job);
    DropFirstJob(Queue);
  }
}

bool UpdateSideBySide(const ShortString& directory, int jobs, ListLookup& lookup) {
  if (jobs <= 1 || !OpenJobs(Queue, jobs)) return false;
  AreaWalk walk;
  BeginWalk(walk, directory, 0);
  while (NextFile(walk)) {
    TakeSteps(kUntilRoom, lookup);
    Job& job = AddJob(Queue, walk.path);
    if (Length(walk.trouble) > 0) LeaveAlone(job, walk.trouble);
    else BeginArchive(job, lookup);
    TakeSteps(kUntilTurnsTaken, lookup);
  }
  EndWalk(walk);
  TakeSteps(kUntilEmpty, lookup);
  CloseJobs(Queue);
  return true;
}
