// queue.cc — the files in flight: their entries in order, the scratch directories of
// their own, their children and the lines held for their turns.
#include "jobs/jobs.h"

#include "config/settings.h"
#include "log/log.h"
#include "text/message.h"
#include "text/toolkit.h"

JobQueue& RunQueue() {
  static JobQueue queue{};
  return queue;
}

void StartQueue() {
  JobQueue& queue = RunQueue();
  queue.jobs = 1;
  queue.running = queue.first = queue.count = 0;
  for (int i = 0; i < kQueueCapacity; ++i) queue.job[i].state = kJobFree;
  for (int i = 0; i < kPassCapacity; ++i) queue.pass[i].inUse = false;
  queue.slot = 0;
  queue.slots = queue.freeSlots = 0;
}

Pass* FreePass(JobQueue& queue) {
  for (int i = 0; i < kPassCapacity; ++i)
    if (!queue.pass[i].inUse) return &queue.pass[i];
  return 0;
}

// ---- the scratch directories of the files' own ----------------------------------

// Why the files' scratch directories are not to be had in place, told: one that would
// not fit (a name too long, or a path not found where the place is there) falls back as
// the tables do; any other failure gets a line of its own.
static void TellNoScratch(Pass& pass, const ShortString& place, ResultCode code, bool tooLong) {
  if (tooLong || code == kErrNameTooLong || code == kErrPathNotFound)
    TellFallback(*pass.run, pass.steps->bbs2diz, Str("path too long for scratch directories of their own"));
  else
    LogLine(pass.run->log, (code != 0 ? ResultMessage(code, place) : Str("No scratch directory of its own in ") + place) +
                           Str(", JOBS runs one file at a time"));
}

// An archiver that drops the directories of a relative name may keep a "./".
static ShortString LedByDot(const ShortString& file) {
  bool absolute = Length(file) > 0 && (At(file, 1) == kNameSeparator || (Length(file) > 1 && At(file, 2) == ':'));
  return absolute ? file : Str(".") + CharStr(kNameSeparator) + file;
}

// The names of a file's own scratch directory slot.places.scratchDir; false when they,
// a "./" in front, would not fit behind it.
static bool NameSlot(const SettingsRecord& settings, ScratchSlot& slot) {
  const ShortString& made = slot.places.scratchDir;
  const ShortString& longest = Length(settings.DIZNAME) > Length(settings.TMPNAME) ? settings.DIZNAME : settings.TMPNAME;
  ShortString room;
  if (!JoinPath(made, Str("./") + longest, room)) return false;
  slot.taken = false;
  slot.dizFile = slot.places.descriptionFile = made + settings.DIZNAME;
  slot.tmpFile = made + settings.TMPNAME;
  slot.places.fdiz = LedByDot(slot.dizFile);
  slot.places.snapshot.len = 0;
  return true;
}

static void RemoveMade(Run& run, const ShortString& made) {
  ResultCode removed = RemoveScratchDirectory(made);  // with what is left in it
  if (removed != 0) LogError(run.log, ResultMessage(removed, made) + Str(", can't erase directory.."));
}

// The slots made so far and the home they lie in.
static void RemoveSlots(JobQueue& queue, Run& run) {
  for (int i = 0; i < queue.slots; ++i) RemoveMade(run, queue.slot[i].places.scratchDir);
  RemoveMade(run, queue.home);
  FreeBlock(queue.slot, sizeof(ScratchSlot) * kChildCapacity);
  queue.slot = 0;
  queue.slots = queue.freeSlots = 0;
}

void CloseJobs(Run& run) {
  JobQueue& queue = RunQueue();
  if (queue.slot) RemoveSlots(queue, run);
}

bool JobsSetUpFor(const JobQueue& queue, const SettingsRecord& settings) {
  return queue.slot && queue.madeFor[0] == settings.TMPDIR && queue.madeFor[1] == settings.DIZNAME &&
         queue.madeFor[2] == settings.TMPNAME;
}

// A private home inside TMPDIR, and in it a directory for each slot.
static bool MakeSlots(JobQueue& queue, Pass& pass, int slots) {
  Run& run = *pass.run;
  const SettingsRecord& settings = run.settings;
  ResultCode code = MakeScratchDirectory(settings.TMPDIR, queue.home);
  if (code != 0) {
    TellNoScratch(pass, settings.TMPDIR, code, false);
    return false;
  }
  queue.slot = static_cast<ScratchSlot*>(GetBlock(sizeof(ScratchSlot) * kChildCapacity));
  queue.slots = 0;
  for (int i = 0; i < slots; ++i) {
    ScratchSlot& slot = queue.slot[i];
    code = MakeScratchDirectory(queue.home, slot.places.scratchDir);
    // A layer that gives the place itself has no directory of one's own to give.
    bool own = code == 0 && slot.places.scratchDir != queue.home;
    if (own) queue.slots = i + 1;
    if (!own || !NameSlot(settings, slot)) {
      ShortString home = queue.home;
      RemoveSlots(queue, run);
      TellNoScratch(pass, home, code, own);
      return false;
    }
  }
  queue.freeSlots = slots;
  queue.madeFor[0] = settings.TMPDIR;
  queue.madeFor[1] = settings.DIZNAME;
  queue.madeFor[2] = settings.TMPNAME;
  return true;
}

bool SetUpJobs(JobQueue& queue, Pass& pass, int jobs) {
  if (kChildCapacity <= 1 || jobs <= 1) return false;
  int slots = 2 * jobs < kChildCapacity ? 2 * jobs : kChildCapacity;
  const SettingsRecord& settings = pass.run->settings;
  if (JobsSetUpFor(queue, settings) && queue.slots == slots) return true;
  if (queue.slot) RemoveSlots(queue, *pass.run);  // the queue is empty: made for other settings
  return MakeSlots(queue, pass, slots);
}

static int TakeSlot(JobQueue& queue) {
  for (int i = 0; i < queue.slots; ++i) {
    if (queue.slot[i].taken) continue;
    queue.slot[i].taken = true;
    --queue.freeSlots;
    return i;
  }
  return -1;
}

static void GiveBackSlot(JobQueue& queue, Job& job) {
  if (job.slot < 0) return;
  queue.slot[job.slot].taken = false;
  ++queue.freeSlots;
  job.slot = -1;
}

const Places* NextFreePlaces(JobQueue& queue) {
  for (int i = 0; i < queue.slots; ++i)
    if (!queue.slot[i].taken) return &queue.slot[i].places;
  return 0;
}

// ---- the entries in order ---------------------------------------------------------

static int JobIndex(const JobQueue& queue, const Job& job) { return static_cast<int>(&job - queue.job); }

static Job& NewEntry(JobQueue& queue, Pass& pass, int kind) {
  int i = 0;
  while (queue.job[i].state != kJobFree) ++i;
  Job& job = queue.job[i];
  job.kind = static_cast<unsigned char>(kind);
  job.state = kJobRunning;
  job.stage = 0;
  job.alone = true;
  job.finish = false;
  job.ranArchiver = false;
  job.nextEntry = 0;
  job.slot = -1;
  job.program = 0;
  job.childEnd = 0;
  job.pass = &pass;
  job.places = &pass.places;
  job.here.held = false;
  StartHeldLines(job.lines);
  queue.order[(queue.first + queue.count) % kQueueCapacity] = i;
  ++queue.count;
  return job;
}

Job& AddJob(JobQueue& queue, Pass& pass, const ShortString& path, bool alone) {
  Job& job = NewEntry(queue, pass, kFileJob);
  job.path = path;
  job.alone = alone || queue.slots == 0;
  if (!job.alone) {
    job.slot = TakeSlot(queue);
    ScratchSlot& slot = queue.slot[job.slot];
    slot.places.list = pass.places.list;
    slot.places.scratchFile = pass.steps->bbs2diz ? slot.tmpFile : slot.dizFile;
    job.places = &slot.places;
  }
  return job;
}

Job& AddMark(JobQueue& queue, Pass& pass, int kind) {
  Job& job = NewEntry(queue, pass, kind);
  job.alone = false;  // what it holds waits for the files before it
  job.state = kJobDone;
  return job;
}

bool RoomForJob(const JobQueue& queue) {
  if (queue.slots == 0) return queue.count == 0;  // one file at a time
  return queue.count < kQueueCapacity && queue.running < queue.jobs && queue.freeSlots > 0;
}

static bool FirstJobDone(const JobQueue& queue) {
  return queue.count > 0 && queue.job[queue.order[queue.first]].state == kJobDone;
}

Job& FirstJob(JobQueue& queue) { return queue.job[queue.order[queue.first]]; }

void DropFirstJob(JobQueue& queue) {
  Job& job = FirstJob(queue);
  DropHeldLines(job.lines);
  GiveBackSlot(queue, job);
  job.state = kJobFree;
  queue.first = (queue.first + 1) % kQueueCapacity;
  --queue.count;
}

void FreeIdleSlot(JobQueue& queue, Job& job) {
  if (job.state == kJobDone && !job.finish) GiveBackSlot(queue, job);
}

// ---- children ------------------------------------------------------------------------

// Waits for a child of the queue: the index of its job, or -1 when none runs.
static int WaitForJob(JobQueue& queue) {
  int tag;
  ResultCode end = WaitForChild(tag);
  if (end == kErrNoChildren || tag < 0 || tag >= kQueueCapacity) {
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
    Job& job = queue.job[queue.order[(queue.first + i) % kQueueCapacity]];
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
    for (int i = 0; i < kQueueCapacity; ++i)  // no child left: nothing more will end
      if (queue.job[i].state == kJobRunning) queue.job[i].state = kJobDone;
  }
}

bool StartJobProgram(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                     FailureReport how) {
  Run& run = *job.pass->run;
  ShortString failure;
  ResultCode code = StartArchiver(run, *job.places, entry, archiver, job.path,
                                  job.alone ? -1 : JobIndex(queue, job), failure);
  job.program = &entry;
  if (job.alone && (code == 0 || WasEnded(code))) {
    job.childEnd = code;
    job.state = kJobEnded;
  } else if (code == 0) {
    ++queue.running;
  } else {
    ReportFailure(run.log, how, failure);
    return false;
  }
  return true;
}

void LeaveJobForLaterRun(Job& job, const ShortString& scratch) {
  LogLeftForLaterRun(*job.pass->run, *job.program, job.path, job.childEnd, scratch);
  job.finish = false;
  job.state = kJobDone;
}

void BeginJobLines(Job& job) { HoldLog(job.pass->run->log, job.alone ? 0 : &job.lines); }
void EndJobLines(Job& job) { HoldLog(job.pass->run->log, 0); }
