// parallel.cc — BBS2DIZ with the presence checks and archivers of several archives
// running at once, each with a description file of its own; each archive's log lines
// are written at its turn, in the order of the search.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "files/entries.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/toolkit.h"
#include "text/wording.h"

enum { kPresenceCheck = 0, kAddingDescription = 1, kLeftAlone = 2 };  // Job.stage

static void LeaveAlone(Job& job, const ShortString& line) {
  job.stage = kLeftAlone;
  EndJob(job, kNoteError, line);
}

// The description from the list, written in the job's scratch directory for its
// archivers; then the matching archivers, one after another, as for one at a time.
static void StartNextArchiver(JobQueue& queue, Job& job) {
  Run& run = *queue.run;
  while (const ArchiverEntry* entry = NextFitting(run.archivers, job.path, job.nextEntry)) {
    AddNote(job, kNoteRaw, Str(kAddingDescriptionText));
    AddNote(job, kNoteStatus, Str("adding description to ") + job.path);
    job.ranArchiver = true;
    if (StartInScratch(*entry, queue, job, true, kReportAsLine)) return;  // its end comes back here
  }
  if (!job.ranArchiver) AddNote(job, kNoteRaw, Str(""));  // ends the line the check opened
  job.state = kJobDone;
}

static void StartAdding(JobQueue& queue, Job& job, ListLookup& lookup) {
  Run& run = *queue.run;
  job.stage = kAddingDescription;
  job.nextEntry = 0;
  ArchiveUpdate update;  // written out at once: one archive's lines at a time
  StartUpdate(update, job.path);
  ShortString file;  // the job's description file, "./" in front at most
  if (!JoinPath(job.scratch, run.settings.DIZNAME, file) || Length(file) + 2 > kShortCapacity ||
      !CollectDescription(run, update, &lookup)) {  // a cut path would name another file
    EndJob(job, kNoteError, Str("Path too long, file left alone: ") + job.path);
    return;
  }
  // What the check extracted there in another letter case would take the text, and
  // the archivers would be handed a name that is not there.
  ResultCode code = ClearScratch(file);
  if (code != 0) {
    EndJob(job, kNoteError, ScratchFailure(code, file));
    return;
  }
  WriteDescriptionFile(run, update, JobDescriptionFile(run.settings, job));
  if (update.cutAt > 0) AddNote(job, kNoteText, CutNote("description", update.cutAt, "line"));
  StartNextArchiver(queue, job);
}

// The presence check's dearchivers, one after another into the job's scratch
// directory; after the last, the scratch file tells whether the archive has one.
static void StartNextDearchiver(JobQueue& queue, Job& job, ListLookup& lookup) {
  Run& run = *queue.run;
  while (const ArchiverEntry* entry = NextFitting(run.dearchivers, job.path, job.nextEntry))
    if (StartInScratch(*entry, queue, job, false, kReportOnConsole)) return;
  ShortString scratch, twins;
  JoinPath(job.scratch, run.settings.TMPNAME, scratch);  // fits: BeginArchive made sure
  ResultCode cleared;
  if (ScratchTwins(scratch, "archive", twins, cleared)) {  // which one is its own cannot be told
    AddNote(job, kNoteError, twins);
    if (cleared != 0) AddNote(job, kNoteError, ScratchFailure(cleared, scratch));
    job.state = kJobDone;
    return;
  }
  if (!EntryExists(scratch, kAttrArchive)) {
    CheckScratchTakesFile(scratch);
    StartAdding(queue, job, lookup);
    return;
  }
  CheckResult(ClearScratch(scratch));
  EndJob(job, kNoteRaw, Str(" ....skip"));
}

static void BeginArchive(JobQueue& queue, Job& job, ListLookup& lookup) {
  Run& run = *queue.run;
  if (run.dearchivers.count <= 0) {  // nothing can tell: every archive gets its description
    StartAdding(queue, job, lookup);
    return;
  }
  ShortString scratch;
  if (!JoinPath(job.scratch, run.settings.TMPNAME, scratch)) {  // the answer is unknown
    LeaveAlone(job, Str("Path too long, file left alone: ") + job.path);
    return;
  }
  ResultCode code = ClearScratch(scratch);
  if (code != 0) {  // the answer is unknown: the archive is left alone
    EndJob(job, kNoteError, ScratchFailure(code, scratch));
    return;
  }
  StartNextDearchiver(queue, job, lookup);
}

// After a program's end: the next step, or, when it was ended, the archive as it is
// (in the presence check: no archiver runs).
static void ContinueArchive(JobQueue& queue, Job& job, ListLookup& lookup) {
  if (WasEnded(job.childEnd)) {
    ShortString scratch;
    if (job.stage == kPresenceCheck) JoinPath(job.scratch, queue.run->settings.TMPNAME, scratch);  // fits
    LeaveJobForLaterRun(queue, job, scratch);
  } else if (job.stage == kPresenceCheck)
    StartNextDearchiver(queue, job, lookup);
  else
    StartNextArchiver(queue, job);
}

static void FinishArchive(JobQueue& queue, Job& job) {
  Run& run = *queue.run;
  if (job.stage != kLeftAlone) {
    LogPartial(run.log, Str(" [-] -> searching for desc of ") + job.path);
    ShowStatus(run.log, Str("Searching for desc of ") + job.path);
  }
  WriteNotes(run.log, job);
}

// Finishes the files whose turn came and continues those whose child ended, until.
static void TakeSteps(JobQueue& queue, int until, ListLookup& lookup) {
  bool turn;
  while (Job* job = NextJobStep(queue, until, turn)) {
    if (!turn) {
      ContinueArchive(queue, *job, lookup);
      continue;
    }
    FinishArchive(queue, *job);
    DropFirstJob(queue);
  }
}

// Whether the list opens: where it does not, the first archive that needs its entry
// stops the run, and in flight that would come before the lines of the files ahead.
static bool ListOpens(const ShortString& list) {
  TextFile file;
  AssignText(file, list);
  if (OpenTextForReading(file) != 0) return false;
  CloseText(file);
  CheckFailure();
  return true;
}

bool UpdateSideBySide(Run& run, const ShortString& directory, int jobs, ListLookup& lookup) {
  static JobQueue queue{};  // static: the jobs' paths are kept off the stack
  if (jobs <= 1) return false;
  if (!ListOpens(lookup.list)) {
    TellFallback(run, true, Str("a list that cannot be read"));
    return false;
  }
  if (!OpenJobs(queue, run, jobs, true)) return false;
  AreaWalk walk;
  BeginWalk(walk, directory, 0);
  while (NextFile(walk)) {
    TakeSteps(queue, kUntilRoom, lookup);
    if (Length(walk.trouble) == 0 && !FitsInScratch(queue, walk.path, true)) {
      TakeSteps(queue, kUntilEmpty, lookup);
      if (!UpdateArchive(run, directory, walk.path, lookup)) break;
      continue;
    }
    Job& job = AddJob(queue, walk.path);
    if (Length(walk.trouble) > 0) LeaveAlone(job, walk.trouble);
    else BeginArchive(queue, job, lookup);
    TakeSteps(queue, kUntilTurnsTaken, lookup);
  }
  EndWalk(walk);
  TakeSteps(queue, kUntilEmpty, lookup);
  CloseJobs(queue);
  return true;
}
