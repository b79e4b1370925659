// queue.cc — the files in flight of a pass: scratch directories, children, held notes.
#include "jobs/jobs.h"

#include "config/settings.h"
#include "log/log.h"
#include "log/status.h"
#include "text/message.h"
#include "text/toolkit.h"

// Why a job's scratch directory is not to be had, told: one that would not fit (a
// name too long, or a path not found where the pass's own scratch directory is
// there) falls back as the tables do; any other failure gets a line of its own.
static void TellNoScratch(Pass& pass, ResultCode code, bool own) {
  const ShortString& place = pass.places.scratchDir;
  if (own || code == kErrNameTooLong || code == kErrPathNotFound)
    TellFallback(*pass.run, pass.bbs2diz, Str("path too long for scratch directories of their own"));
  else
    LogLine(pass.run->log, (code != 0 ? ResultMessage(code, place) : Str("No scratch directory of its own in ") + place) +
                           Str(", JOBS runs one file at a time"));
}

// An archiver that drops the directories of a relative name may keep a "./".
static ShortString LedByDot(const ShortString& file) {
  bool absolute = Length(file) > 0 && (At(file, 1) == kNameSeparator || (Length(file) > 1 && At(file, 2) == ':'));
  return absolute ? file : Str(".") + CharStr(kNameSeparator) + file;
}

// The places of a file in the scratch directory made for it; false when the scratch
// names, a "./" in front, would not fit behind it.
static bool FindOwnPlaces(const SettingsRecord& settings, bool bbs2diz, Places& own) {
  const ShortString& longest = Length(settings.DIZNAME) > Length(settings.TMPNAME) ? settings.DIZNAME : settings.TMPNAME;
  ShortString room;
  if (!JoinPath(own.scratchDir, Str("./") + longest, room)) return false;
  own.descriptionFile = own.scratchDir + settings.DIZNAME;
  own.scratchFile = bbs2diz ? own.scratchDir + settings.TMPNAME : own.descriptionFile;
  own.fdiz = LedByDot(own.descriptionFile);
  return true;
}

static void EmptyQueue(JobQueue& queue, int jobs, int slots) {
  queue.jobs = jobs;
  queue.slots = slots;
  queue.running = 0;
  queue.first = queue.count = 0;
  for (int i = 0; i < slots; ++i) {
    queue.job[i].state = kJobFree;
    queue.job[i].notes = queue.job[i].lastNote = 0;
  }
}

void OpenJobs(JobQueue& queue, Pass& pass, int jobs) {
  queue.ownScratch = false;
  EmptyQueue(queue, 1, 1);
  if (jobs <= 1) return;
  const SettingsRecord& settings = pass.run->settings;
  int slots = 2 * jobs < kChildCapacity ? 2 * jobs : kChildCapacity;
  queue.ownScratch = true;
  for (int i = 0; i < slots; ++i) {
    Places& own = queue.job[i].own;
    // Each file its own private directory inside the pass's scratch place.
    ResultCode code = MakeScratchDirectory(pass.places.scratchDir, own.scratchDir);
    if (code == 0) queue.slots = i + 1;
    // A layer that gives the place itself has no directory of one's own to give.
    bool made = code == 0 && own.scratchDir != pass.places.scratchDir;
    if (!made || !FindOwnPlaces(settings, pass.bbs2diz, own)) {
      CloseJobs(queue, *pass.run);
      TellNoScratch(pass, code, made);
      EmptyQueue(queue, 1, 1);
      return;
    }
  }
  EmptyQueue(queue, jobs, slots);
}

void CloseJobs(JobQueue& queue, Run& run) {
  for (int i = 0; queue.ownScratch && i < queue.slots; ++i) {
    const ShortString& made = queue.job[i].own.scratchDir;
    ResultCode removed = RemoveScratchDirectory(made);  // with what is left in it
    if (removed != 0) LogError(run.log, ResultMessage(removed, made) + Str(", can't erase directory.."));
  }
  queue.ownScratch = false;
  queue.slots = 0;
}

Job& NextFreeJob(JobQueue& queue) {
  int i = 0;
  while (queue.job[i].state != kJobFree) ++i;
  return queue.job[i];
}

static int JobIndex(const JobQueue& queue, const Job& job) { return static_cast<int>(&job - queue.job); }

Job& AddJob(JobQueue& queue, Pass& pass, const ShortString& path, bool alone) {
  Job& job = NextFreeJob(queue);
  job.state = kJobRunning;
  job.stage = 0;
  job.alone = alone || !queue.ownScratch;
  job.finish = false;
  job.ranArchiver = false;
  job.nextEntry = 0;
  job.program = 0;
  job.childEnd = 0;
  job.pass = &pass;
  job.path = path;
  job.here.held = false;
  job.notes = job.lastNote = 0;
  if (job.alone) {
    job.places = &pass.places;
  } else {
    job.own.list = pass.places.list;
    job.own.snapshot = pass.places.snapshot;
    job.places = &job.own;
  }
  queue.order[(queue.first + queue.count) % kChildCapacity] = JobIndex(queue, job);
  ++queue.count;
  return job;
}

bool RoomForJob(const JobQueue& queue) {
  return queue.count < queue.slots && queue.running < queue.jobs;
}

static bool FirstJobDone(const JobQueue& queue) {
  return queue.count > 0 && queue.job[queue.order[queue.first]].state == kJobDone;
}

Job& FirstJob(JobQueue& queue) { return queue.job[queue.order[queue.first]]; }

void DropFirstJob(JobQueue& queue) {
  Job& job = FirstJob(queue);
  while (job.notes) {
    JobNote* next = job.notes->next;
    FreeBlock(job.notes, sizeof(JobNote));
    job.notes = next;
  }
  job.lastNote = 0;
  job.state = kJobFree;
  queue.first = (queue.first + 1) % kChildCapacity;
  --queue.count;
}

// Waits for a child of the queue: the index of its job, or -1 when none runs.
static int WaitForJob(JobQueue& queue) {
  int tag;
  ResultCode end = WaitForChild(tag);
  if (end == kErrNoChildren || tag < 0 || tag >= queue.slots) {
    queue.running = 0;
    return -1;
  }
  --queue.running;
  EndRunIfStopped(queue.job[tag].pass->run->log);  // nothing of what the ended one left is taken in
  queue.job[tag].childEnd = end;
  return tag;
}

// A job whose program was waited for and has ended, taken to go on; 0 when none.
static Job* EndedJob(JobQueue& queue) {
  for (int i = 0; i < queue.count; ++i) {
    Job& job = queue.job[queue.order[(queue.first + i) % kChildCapacity]];
    if (job.state != kJobEnded) continue;
    job.state = kJobRunning;
    return &job;
  }
  return 0;
}

Job* NextJobStep(JobQueue& queue, int until, bool& turn) {
  for (;;) {
    // A new file is begun before the turns that wait: its child starts the sooner.
    if (until == kUntilRoom && RoomForJob(queue)) return 0;
    turn = FirstJobDone(queue);
    if (turn) return &FirstJob(queue);
    if (Job* ended = EndedJob(queue)) return ended;
    if (until == kUntilTurnsTaken || (until == kUntilEmpty && queue.count == 0)) return 0;
    int index = WaitForJob(queue);
    if (index >= 0) return &queue.job[index];
    for (int i = 0; i < queue.slots; ++i)  // no child left: nothing more will end
      if (queue.job[i].state == kJobRunning) queue.job[i].state = kJobDone;
  }
}

static void WriteNote(ActivityLog& log, int kind, const ShortString& text) {
  switch (kind) {
    case kNoteRaw: LogRawLine(log, text); break;
    case kNotePartial: LogPartial(log, text); break;
    case kNoteText: LogText(log, text); break;
    case kNoteStatus: ShowStatus(log, text); break;
    default: ReportFailure(log, static_cast<FailureReport>(kind), text); break;
  }
}

void AddNote(Job& job, int kind, const ShortString& text) {
  if (job.alone) {
    WriteNote(job.pass->run->log, kind, text);
    return;
  }
  JobNote* note = static_cast<JobNote*>(GetBlock(sizeof(JobNote)));
  note->kind = static_cast<unsigned char>(kind);
  note->text = text;
  note->next = 0;
  if (job.lastNote) job.lastNote->next = note;
  else job.notes = note;
  job.lastNote = note;
}

void EndJob(Job& job, int kind, const ShortString& text) {
  AddNote(job, kind, text);
  job.state = kJobDone;
}

void WriteNotes(ActivityLog& log, Job& job) {
  for (JobNote* note = job.notes; note; note = note->next) WriteNote(log, note->kind, note->text);
}

void LeaveJobForLaterRun(Job& job, const ShortString& scratch) {
  ShortString lines[2];
  for (int i = 0, n = LeaveForLaterRun(*job.pass->run, *job.program, job.path, job.childEnd, scratch, lines); i < n; ++i)
    AddNote(job, kNoteError, lines[i]);
  job.finish = false;
  job.state = kJobDone;
}

bool StartJobProgram(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                     FailureReport how) {
  ShortString failure;
  ResultCode code = StartArchiver(*job.pass->run, *job.places, entry, archiver, job.path,
                                  job.alone ? -1 : JobIndex(queue, job), failure);
  job.program = &entry;
  if (job.alone && (code == 0 || WasEnded(code))) {
    job.childEnd = code;
    job.state = kJobEnded;
  } else if (code == 0) {
    ++queue.running;
  } else {
    AddNote(job, how, failure);
    return false;
  }
  return true;
}
