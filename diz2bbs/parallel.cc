// parallel.cc — DIZ2BBS with the dearchivers of several files running at once; each
// file's entry and log lines are written at its turn, in the order of the search.
#include "diz2bbs/diz2bbs.h"
#include "config/settings.h"
#include "files/entries.h"
#include "files/message.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/toolkit.h"

enum { kWholeTurn = 0, kNotesOnly = 1 };  // Job.stage: whether the turn opens a log line

static void LeaveAlone(Job& job, const ShortString& line) {
  job.stage = kNotesOnly;
  EndJob(job, kNoteError, line);
}

// The matching dearchivers of a file run one after another, as both extract into the
// same scratch directory; a start that fails is noted and the next one tried.
static void StartNextDearchiver(JobQueue& queue, Job& job) {
  Run& run = *queue.run;
  while (const ArchiverEntry* entry = NextFitting(run.dearchivers, job.path, job.nextEntry))
    if (StartInScratch(*entry, queue, job, false, kReportAsError)) return;  // its end comes back here
  // Two extracted files of one name in two letter cases: neither is taken.
  ShortString scratch = job.scratch + run.settings.DIZNAME, twins;  // fits: BeginImport made sure
  ResultCode cleared;
  if (ScratchTwins(scratch, "file", twins, cleared)) {
    AddNote(job, kNoteError, twins);
    if (cleared != 0) AddNote(job, kNoteError, ScratchFailure(cleared, scratch));
    job.finish = false;
  }
  job.state = kJobDone;
}

// What a run of one file at a time does before its dearchivers, with the lines it
// would write kept for the file's turn.
static void BeginImport(JobQueue& queue, Job& job, ListedNames& listed) {
  Run& run = *queue.run;
  if (NameListed(listed, NameOnly(job.path))) {
    // A snapshot lost in the middle lists nothing: the pass then takes no more files.
    if (listed.lost)
      AddNote(job, kNoteError, ResultMessage(listed.lost, listed.snapshot) + Str(", can't read list snapshot.."));
    else
      AddNote(job, kNoteRaw, Str(" - already existing..."));
    job.state = kJobDone;
    return;
  }
  ShortString listPath, scratch;
  if (!JoinPath(DirectoryPart(job.path), run.settings.FILESBBS, listPath) ||
      !JoinPath(job.scratch, run.settings.DIZNAME, scratch)) {  // cut, it would name another file
    EndJob(job, kNoteError, Str("Path too long, file left alone: ") + job.path);
    return;
  }
  if (!FileExists(listPath)) {
    TextFile list;
    AssignText(list, listPath);
    ResultCode code = CreateEmptyText(list);
    if (code != 0) {
      EndJob(job, kNoteError, ResultMessage(code, listPath));
      return;
    }
    CloseText(list);
    CheckFailure();
  }
  ResultCode code = ClearScratch(scratch);
  if (code != 0) {  // left out: a later run imports the file
    EndJob(job, kNoteError, ScratchFailure(code, scratch));
    return;
  }
  job.finish = true;
  StartNextDearchiver(queue, job);
}

static void FinishImport(JobQueue& queue, Job& job) {
  Run& run = *queue.run;
  if (job.stage == kWholeTurn) {
    LogPartial(run.log, Str(" [-] -> Searching for desc of ") + NameOnly(job.path));
    ShowStatus(run.log, Str(" [-] -> Searching for desc of ") + job.path);
  }
  WriteNotes(run.log, job);
  if (!job.finish) return;
  ShortString listPath, scratch;  // both fit: BeginImport made sure
  JoinPath(DirectoryPart(job.path), run.settings.FILESBBS, listPath);
  JoinPath(job.scratch, run.settings.DIZNAME, scratch);
  TextFile list;
  AssignText(list, listPath);
  AppendEntry(run, list, NameOnly(job.path), scratch);
}

// After a dearchiver's end: the next one, or, when it was ended, no entry at the turn.
static void ContinueImport(JobQueue& queue, Job& job) {
  if (!WasEnded(job.childEnd)) {
    StartNextDearchiver(queue, job);
    return;
  }
  ShortString scratch;
  JoinPath(job.scratch, queue.run->settings.DIZNAME, scratch);  // fits: BeginImport made sure
  LeaveJobForLaterRun(queue, job, scratch);
}

// Finishes the files whose turn came and continues those whose child ended, until.
static void TakeSteps(JobQueue& queue, int until) {
  bool turn;
  while (Job* job = NextJobStep(queue, until, turn)) {
    if (!turn) {
      ContinueImport(queue, *job);
      continue;
    }
    FinishImport(queue, *job);
    DropFirstJob(queue);
  }
}

bool ImportSideBySide(Run& run, const ShortString& directory, int jobs, ListedNames& listed) {
  static JobQueue queue{};  // static: the jobs' paths are kept off the stack
  if (jobs <= 1 || !OpenJobs(queue, run, jobs, false)) return false;
  AreaWalk walk;
  BeginWalk(walk, directory, &run.skipFiles);
  while (!listed.lost && NextFile(walk)) {
    TakeSteps(queue, kUntilRoom);
    if (Length(walk.trouble) == 0 && !FitsInScratch(queue, walk.path, false)) {
      TakeSteps(queue, kUntilEmpty);
      ImportDescription(run, walk.path, listed);
      continue;
    }
    Job& job = AddJob(queue, walk.path);
    if (Length(walk.trouble) > 0) LeaveAlone(job, walk.trouble);
    else BeginImport(queue, job, listed);
    TakeSteps(queue, kUntilTurnsTaken);
  }
  EndWalk(walk);
  TakeSteps(queue, kUntilEmpty);
  CloseJobs(queue);
  return true;
}
