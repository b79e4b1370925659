// visit.cc — a pass over a directory in either direction: its start, the visit of its
// files through the queue, and its end at its turn.
#include "jobs/jobs.h"

#include "config/settings.h"
#include "files/entries.h"
#include "log/log.h"
#include "text/toolkit.h"

void ReadyPass(Pass& pass, Run& run, const PassSteps& steps) {
  pass.inUse = true;
  pass.closed = false;
  pass.opened = 0;
  pass.jobs = 1;
  pass.run = &run;
  pass.steps = &steps;
  pass.listed = 0;
  pass.lookup = 0;
}

// The start of a pass (BeginPass): the directory held, its scratch directory made or
// lent (HoldPass) and its places found. False, after an error line, when it is left
// alone; nothing is held then, and a lent directory stays to be lent.
static bool BeginDirectoryPass(Run& run, const ShortString& text, Pass& pass) {
  if (!BeginPass(run.log, text, pass.directory)) return false;
  if (!HoldPass(run, pass.directory, pass.hold, LendPassDirectory(RunQueue(), run.settings))) return false;
  // A cut path would name another file: a directory whose paths do not fit is left alone.
  if (FindPlaces(run.settings, pass.directory, ScratchDirectory(run, pass.hold), pass.steps->bbs2diz, pass.places)) {
    if (pass.hold.lent) TakeLentDirectory(RunQueue());
    return true;
  }
  LogError(run.log, Str("Path too long, directory left alone: ") + pass.directory);
  ReleasePass(run, pass.hold);
  return false;
}

// The direction's end of the pass and its hold let go; the pass is free again. With the
// files' scratch directories of the run, its own (the snapshot removed, every scratch
// file cleared) serves a later pass.
static void EndPass(Pass& pass) {
  pass.steps->close(pass);
  PassHold& hold = pass.hold;
  if (hold.made && KeepPassDirectory(RunQueue(), pass.run->settings, hold.scratch)) hold.lent = true;
  ReleasePass(*pass.run, hold);
  pass.inUse = false;
}

// Finishes the files whose turn came and continues those whose child ended, until.
static void TakeSteps(JobQueue& queue, int until) {
  bool turn;
  while (Job* job = NextJobStep(queue, until, turn)) {
    if (!turn) {
      BeginJobLines(*job);
      TellLateStartFailure(*job);
      job->pass->steps->resume(queue, *job);
      EndJobLines(*job);
      FreeIdleSlot(queue, *job);
      continue;
    }
    if (kChildCapacity > 1) WriteHeldLines(job->pass->run->log, job->lines);  // held only side by side
    if (job->kind == kFileJob) job->pass->steps->turn(queue, *job);
    else if (job->kind == kPassEnd) EndPass(*job->pass);
    DropFirstJob(queue);
  }
}

void FinishFiles(JobQueue& queue) { TakeSteps(queue, kUntilEmpty); }

void FinishPasses() { FinishFiles(RunQueue()); }

// The first program of table serving path whose parameters would not fit in places.
static const ArchiverEntry* FirstTooLong(const Run& run, const ArchiverTable& table, const Places& places,
                                         const ShortString& path, bool archiver) {
  KInt next = 0;
  ArgumentList arguments;
  while (const ArchiverEntry* entry = NextFitting(table, path, next))
    if (!ArchiverArguments(run.settings, places, archiver, From80(entry->parameterTemplate), path, arguments))
      return entry;
  return 0;
}

// Whether the programs that would run for path (its DEARCHIVERs, in BBS2DIZ its
// ARCHIVERs too) get their parameters whole with the next free scratch names, which are
// longer than the pass's own. When they do not, the file goes alone, as one at a time
// runs it, and the fallback is told.
static bool FitsInScratch(JobQueue& queue, Pass& pass, const ShortString& path) {
  Run& run = *pass.run;
  const Places& own = *NextFreePlaces(queue);
  bool bbs2diz = pass.steps->bbs2diz;
  const ArchiverEntry* tooLong = FirstTooLong(run, run.dearchivers, own, path, false);
  if (!tooLong && bbs2diz) tooLong = FirstTooLong(run, run.archivers, own, path, true);
  if (!tooLong) return true;
  TellFallback(run, bbs2diz, Str("parameters for ") + From80(tooLong->program) +
                             Str(" too long in a file's own scratch directory"));
  return false;
}

bool MayStartProgram(const JobQueue& queue, Pass& pass, const ShortString& path, const ShortString& trouble) {
  if (Length(trouble) > 0) return false;  // left alone with its line
  return kChildCapacity <= 1 || queue.slots == 0 || pass.jobs <= 1 || pass.steps->mayStart(pass, path);
}

void TakeFile(JobQueue& queue, Pass& pass, const ShortString& path, const ShortString& trouble) {
  bool program = MayStartProgram(queue, pass, path, trouble);
  bool alone = kChildCapacity <= 1 || pass.jobs <= 1 || (program && !FitsInScratch(queue, pass, path));
  if (alone) TakeSteps(queue, kUntilEmpty);
  Job& job = AddJob(queue, pass, path, alone, program);
  BeginJobLines(job);
  if (Length(trouble) > 0) {
    LogError(pass.run->log, trouble);
    job.state = kJobDone;
  } else {
    pass.steps->begin(queue, job);
  }
  EndJobLines(job);
  FreeIdleSlot(queue, job);
  TakeSteps(queue, kUntilTurnsTaken);
}

void VisitFiles(JobQueue& queue, Pass& pass) {
  AreaWalk walk;
  BeginWalk(walk, pass.directory, pass.steps->skipsFiles ? &pass.run->skipFiles : 0);
  for (;;) {
    if (pass.closed || !NextFile(walk)) break;
    // A file that starts no program is taken while JOBS programs run; one that may, once
    // another can start.
    TakeSteps(queue, MayStartProgram(queue, pass, walk.path, walk.trouble) ? kUntilRoom : kUntilEntry);
    if (pass.closed) break;
    TakeFile(queue, pass, walk.path, walk.trouble);
  }
  EndWalk(walk);
}

// Whether the files of the directory text names may follow those in flight: each pass
// has a private scratch directory of its own and another directory, and the files
// have scratch directories of their own made for the settings as they stand.
static bool MayFollow(JobQueue& queue, const Run& run, const ShortString& text) {
  if (queue.count == 0) return true;
  if (!kRunsMeet || Length(run.settings.TMPDIR) == 0 || !JobsSetUpFor(queue, run.settings) || !FreePass())
    return false;
  return !PassInFlight(CompleteDirectory(text));
}

// The pass's start: what it writes waits behind the files in flight.
static bool OpenPass(JobQueue& queue, Run& run, const ShortString& text, const PassSteps& steps, Pass& pass) {
  Job* start = queue.count > 0 ? &AddMark(queue, pass, kPassStart) : 0;
  HoldLog(run.log, start ? &start->lines : 0);
  bool begun = BeginDirectoryPass(run, text, pass);
  bool open = begun && steps.open(pass);
  if (open && pass.jobs > 1 && !SetUpJobs(queue, pass, pass.jobs)) pass.jobs = 1;
  if (!open && begun) EndPass(pass);
  if (!begun) pass.inUse = false;
  HoldLog(run.log, 0);
  return open;
}

void TakeDirectory(Run& run, const ShortString& text, const PassSteps& steps) {
  JobQueue& queue = RunQueue();
  if (!MayFollow(queue, run, text)) FinishFiles(queue);
  Pass here;  // one that ends before the next directory line (where one program runs at a time)
  Pass* free = FreePass();
  Pass& pass = free ? *free : here;
  ReadyPass(pass, run, steps);
  if (!OpenPass(queue, run, text, steps, pass)) return;
  queue.jobs = pass.jobs;
  VisitFiles(queue, pass);
  if (queue.count > 0 && &pass != &here) {
    AddMark(queue, pass, kPassEnd);
    return;
  }
  FinishFiles(queue);
  EndPass(pass);
}
