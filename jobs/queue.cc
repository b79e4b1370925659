// queue.cc — the files in flight: their entries in order, the scratch directories of
// their own, their children and the lines held for their turns.
#include "jobs/jobs.h"

#include "config/settings.h"
#include "log/log.h"
#include "files/message.h"
#include "text/toolkit.h"

JobQueue& RunQueue() {
  static JobQueue queue{};
  return queue;
}

// The passes whose files are in flight: none where one program runs at a time, where
// the ring is never made.
static Pass* Ring() {
  static Pass ring[kPassCapacity];
  return ring;
}

void StartQueue() {
  JobQueue& queue = RunQueue();
  queue.jobs = 1;
  queue.running = queue.first = queue.count = 0;
  for (int i = 0; i < kQueueCapacity; ++i) queue.job[i].state = kJobFree;
  for (int i = 0; kChildCapacity > 1 && i < kPassCapacity; ++i) Ring()[i].inUse = false;
  queue.setUp = 0;
  queue.slots = queue.freeSlots = 0;
}

Pass* FreePass() {
  for (int i = 0; kChildCapacity > 1 && i < kPassCapacity; ++i)
    if (!Ring()[i].inUse) return &Ring()[i];
  return 0;
}

bool PassInFlight(const ShortString& directory) {
  ShortString name = DirectoryName(DirectoryPart(directory));
  for (int i = 0; kChildCapacity > 1 && i < kPassCapacity; ++i) {
    const Pass& other = Ring()[i];
    if (other.inUse && (SameText(other.directory, directory) ||
                        SameFile(DirectoryName(DirectoryPart(other.directory)), name)))
      return true;
  }
  return false;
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
  slot.clear = kClearDiz | kClearTmp;  // made empty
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
  JobsSetUp& setUp = *queue.setUp;
  for (int i = 0; i < setUp.spares; ++i) RemoveMade(run, setUp.spare[i]);
  for (int i = 0; i < queue.slots; ++i) RemoveMade(run, setUp.slot[i].places.scratchDir);
  RemoveMade(run, setUp.home);
  FreeBlock(queue.setUp, sizeof(JobsSetUp));
  queue.setUp = 0;
  queue.slots = queue.freeSlots = 0;
}

void CloseJobs(Run& run) {
  JobQueue& queue = RunQueue();
  if (kChildCapacity > 1 && queue.setUp) RemoveSlots(queue, run);
}

bool JobsSetUpFor(const JobQueue& queue, const SettingsRecord& settings) {
  const JobsSetUp* setUp = queue.setUp;
  return setUp && setUp->madeFor[0] == settings.TMPDIR && setUp->madeFor[1] == settings.DIZNAME &&
         setUp->madeFor[2] == settings.TMPNAME;
}

// A private home inside TMPDIR, and in it a directory for each slot.
static bool MakeSlots(JobQueue& queue, Pass& pass, int slots) {
  Run& run = *pass.run;
  const SettingsRecord& settings = run.settings;
  ShortString home;
  ResultCode code = MakeScratchDirectory(settings.TMPDIR, home);
  if (code != 0) {
    TellNoScratch(pass, settings.TMPDIR, code, false);
    return false;
  }
  JobsSetUp& setUp = *static_cast<JobsSetUp*>(GetBlock(sizeof(JobsSetUp)));
  queue.setUp = &setUp;
  setUp.home = home;
  setUp.spares = 0;
  queue.slots = 0;
  for (int i = 0; i < slots; ++i) {
    ScratchSlot& slot = setUp.slot[i];
    code = MakeScratchDirectory(home, slot.places.scratchDir);
    // A layer that gives the place itself has no directory of one's own to give.
    bool own = code == 0 && slot.places.scratchDir != home;
    if (own) queue.slots = i + 1;
    if (!own || !NameSlot(settings, slot)) {
      RemoveSlots(queue, run);
      TellNoScratch(pass, home, code, own);
      return false;
    }
  }
  queue.freeSlots = slots;
  setUp.madeFor[0] = settings.TMPDIR;
  setUp.madeFor[1] = settings.DIZNAME;
  setUp.madeFor[2] = settings.TMPNAME;
  return true;
}

bool SetUpJobs(JobQueue& queue, Pass& pass, int jobs) {
  if (kChildCapacity <= 1 || jobs <= 1) return false;
  int slots = 2 * jobs < kChildCapacity ? 2 * jobs : kChildCapacity;
  const SettingsRecord& settings = pass.run->settings;
  if (JobsSetUpFor(queue, settings) && queue.slots == slots) return true;
  if (queue.setUp) RemoveSlots(queue, *pass.run);  // the queue is empty: made for other settings
  return MakeSlots(queue, pass, slots);
}

const ShortString* LendPassDirectory(JobQueue& queue, const SettingsRecord& settings) {
  if (kChildCapacity <= 1 || !JobsSetUpFor(queue, settings) || queue.setUp->spares == 0) return 0;
  return &queue.setUp->spare[queue.setUp->spares - 1];
}

void TakeLentDirectory(JobQueue& queue) { --queue.setUp->spares; }

bool KeepPassDirectory(JobQueue& queue, const SettingsRecord& settings, const ShortString& made) {
  if (kChildCapacity <= 1 || !JobsSetUpFor(queue, settings) || queue.setUp->spares >= kPassCapacity) return false;
  queue.setUp->spare[queue.setUp->spares++] = made;
  return true;
}

static int TakeSlot(JobQueue& queue) {
  for (int i = 0; i < queue.slots; ++i) {
    if (queue.setUp->slot[i].taken) continue;
    queue.setUp->slot[i].taken = true;
    --queue.freeSlots;
    return i;
  }
  return -1;
}

static void GiveBackSlot(JobQueue& queue, Job& job) {
  if (job.slot < 0) return;
  queue.setUp->slot[job.slot].taken = false;
  ++queue.freeSlots;
  job.slot = -1;
}

const Places* NextFreePlaces(JobQueue& queue) {
  for (int i = 0; i < queue.slots; ++i)
    if (!queue.setUp->slot[i].taken) return &queue.setUp->slot[i].places;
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
  job.report = kReportAsError;
  job.pass = &pass;
  job.places = &pass.places;
  job.here.held = false;
  StartHeldLines(job.lines);
  queue.order[(queue.first + queue.count) % kQueueCapacity] = i;
  ++queue.count;
  return job;
}

Job& AddJob(JobQueue& queue, Pass& pass, const ShortString& path, bool alone, bool program) {
  Job& job = NewEntry(queue, pass, kFileJob);
  job.path = path;
  job.alone = alone || queue.slots == 0;
  if (!job.alone && program) {
    job.slot = TakeSlot(queue);
    ScratchSlot& slot = queue.setUp->slot[job.slot];
    slot.places.list = pass.places.list;
    slot.places.listFile = pass.places.listFile;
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

bool RoomForEntry(const JobQueue& queue) {
  if (queue.slots == 0) return queue.count == 0;
  return queue.count < kQueueCapacity;
}

static bool FirstJobDone(const JobQueue& queue) {
  return queue.count > 0 && queue.job[queue.order[queue.first]].state == kJobDone;
}

Job& FirstJob(JobQueue& queue) { return queue.job[queue.order[queue.first]]; }

void DropFirstJob(JobQueue& queue) {
  Job& job = FirstJob(queue);
  if (kChildCapacity > 1) DropHeldLines(job.lines);  // held only where files go side by side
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
    if (until == kUntilEntry && RoomForEntry(queue)) return 0;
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

static ScratchSlot* SlotOf(JobQueue& queue, const Job& job) {
  return job.slot >= 0 ? &queue.setUp->slot[job.slot] : 0;
}

ResultCode ClearJobFile(JobQueue& queue, Job& job, const ShortString& name) {
  ScratchSlot* slot = SlotOf(queue, job);
  int bit = !slot ? 0 : name == slot->dizFile ? kClearDiz : name == slot->tmpFile ? kClearTmp : 0;
  if (bit && (slot->clear & bit)) return 0;
  ResultCode code = ClearScratch(name);
  if (bit && code == 0) slot->clear |= bit;
  return code;
}

void TouchJobFiles(JobQueue& queue, Job& job) {
  if (ScratchSlot* slot = SlotOf(queue, job)) slot->clear = 0;
}

bool StartJobProgram(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                     FailureReport how) {
  Run& run = *job.pass->run;
  TouchJobFiles(queue, job);  // whatever it writes there
  ShortString failure;
  ResultCode code = StartArchiver(run, *job.places, entry, archiver, job.path,
                                  job.alone ? -1 : JobIndex(queue, job), failure);
  job.program = &entry;
  if (job.alone && (code == 0 || WasEnded(code))) {
    job.childEnd = code;
    job.state = kJobEnded;
  } else if (code == 0) {
    job.report = static_cast<unsigned char>(how);
    ++queue.running;
  } else {
    ReportFailure(run.log, how, failure);
    return false;
  }
  return true;
}

void TellLateStartFailure(Job& job) {
  if (job.childEnd == 0 || WasEnded(job.childEnd)) return;
  FailureReport how = static_cast<FailureReport>(job.report);
  ReportFailure(job.pass->run->log, how, StartFailure(*job.program, job.childEnd));
  job.childEnd = 0;
}

void LeaveJobForLaterRun(Job& job, const ShortString& scratch) {
  LogLeftForLaterRun(*job.pass->run, *job.program, job.path, job.childEnd, scratch);
  job.finish = false;
  job.state = kJobDone;
}

void BeginJobLines(Job& job) { HoldLog(job.pass->run->log, job.alone ? 0 : &job.lines); }
void EndJobLines(Job& job) { HoldLog(job.pass->run->log, 0); }
