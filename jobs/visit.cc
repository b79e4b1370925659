// visit.cc — a pass over a directory in either direction: its start, and the visit of
// its files through the queue.
#include "jobs/jobs.h"

#include "log/log.h"
#include "text/toolkit.h"

JobQueue& PassQueue() {
  static JobQueue queue{};
  return queue;
}

bool BeginDirectoryPass(Run& run, const ShortString& text, bool bbs2diz, Pass& pass) {
  pass.run = &run;
  pass.bbs2diz = bbs2diz;
  pass.closed = false;
  pass.listed = 0;
  pass.lookup = 0;
  if (!BeginPass(run.log, text, pass.directory)) return false;
  if (!HoldPass(run, pass.directory, pass.hold)) return false;
  // A cut path would name another file: a directory whose paths do not fit is left alone.
  if (FindPlaces(run.settings, pass.directory, ScratchDirectory(run, pass.hold), bbs2diz, pass.places)) return true;
  LogError(run.log, Str("Path too long, directory left alone: ") + pass.directory);
  ReleasePass(run, pass.hold);
  return false;
}

void EndDirectoryPass(Pass& pass) { ReleasePass(*pass.run, pass.hold); }

// Finishes the files whose turn came and continues those whose child ended, until.
static void TakeSteps(JobQueue& queue, const FileSteps& steps, int until) {
  bool turn;
  while (Job* job = NextJobStep(queue, until, turn)) {
    if (!turn) {
      steps.resume(queue, *job);
      continue;
    }
    steps.turn(queue, *job);
    DropFirstJob(queue);
  }
}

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
// ARCHIVERs too) get their parameters whole with the next free job's scratch names,
// which are longer than the pass's own. When they do not, the file goes alone, as one
// at a time runs it, and the fallback is told.
static bool FitsInScratch(JobQueue& queue, Pass& pass, const ShortString& path) {
  Run& run = *pass.run;
  const Places& own = NextFreeJob(queue).own;
  const ArchiverEntry* tooLong = FirstTooLong(run, run.dearchivers, own, path, false);
  if (!tooLong && pass.bbs2diz) tooLong = FirstTooLong(run, run.archivers, own, path, true);
  if (!tooLong) return true;
  TellFallback(run, pass.bbs2diz, Str("parameters for ") + From80(tooLong->program) +
                                  Str(" too long in a file's own scratch directory"));
  return false;
}

void TakeFile(JobQueue& queue, Pass& pass, const FileSteps& steps, const ShortString& path,
              const ShortString& trouble) {
  bool alone = queue.ownScratch && Length(trouble) == 0 && !FitsInScratch(queue, pass, path);
  if (alone) TakeSteps(queue, steps, kUntilEmpty);
  Job& job = AddJob(queue, pass, path, alone);
  if (Length(trouble) > 0) EndJob(job, kNoteError, trouble);
  else steps.begin(queue, job);
  TakeSteps(queue, steps, kUntilTurnsTaken);
}

void FinishFiles(JobQueue& queue, const FileSteps& steps) { TakeSteps(queue, steps, kUntilEmpty); }

void VisitFiles(JobQueue& queue, Pass& pass, const FileSteps& steps) {
  AreaWalk walk;
  BeginWalk(walk, pass.directory, steps.skipsFiles ? &pass.run->skipFiles : 0);
  for (;;) {
    TakeSteps(queue, steps, kUntilRoom);  // the search goes on once another file can be taken
    if (pass.closed || !NextFile(walk)) break;
    TakeFile(queue, pass, steps, walk.path, walk.trouble);
  }
  EndWalk(walk);
  FinishFiles(queue, steps);
}
