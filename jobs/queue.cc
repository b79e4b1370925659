// queue.cc — the files in flight of a pass: scratch directories, children, held notes.
#include "jobs/jobs.h"

#include "config/settings.h"
#include "log/log.h"
#include "log/status.h"
#include "files/message.h"
#include "text/toolkit.h"

// Why a job's scratch directory is not to be had, told: one that would not fit (a
// name too long, or a path not found where the pass's own scratch directory is
// there) falls back as the tables do; any other failure gets a line of its own.
static void TellNoScratch(Run& run, bool bbs2diz, ResultCode code, bool own) {
  const ShortString& place = ScratchPrefix(run.settings);
  if (own || code == kErrNameTooLong || code == kErrPathNotFound)
    TellFallback(run, bbs2diz, Str("path too long for scratch directories of their own"));
  else
    LogLine(run.log, (code != 0 ? ResultMessage(code, place) : Str("No scratch directory of its own in ") + place) +
                     Str(", JOBS runs one file at a time"));
}

bool OpenJobs(JobQueue& queue, Run& run, int jobs, bool bbs2diz) {
  queue.run = &run;
  int slots = 2 * jobs < kChildCapacity ? 2 * jobs : kChildCapacity;
  queue.jobs = jobs;
  queue.running = 0;
  queue.slots = 0;
  queue.first = queue.count = 0;
  const SettingsRecord& settings = run.settings;
  ShortString longest = Length(settings.DIZNAME) > Length(settings.TMPNAME) ? settings.DIZNAME : settings.TMPNAME;
  for (int i = 0; i < slots; ++i) {
    Job& job = queue.job[i];
    ShortString room;
    // Each file its own private directory inside the pass's scratch place.
    ResultCode code = MakeScratchDirectory(ScratchPrefix(settings), job.scratch);
    if (code == 0) queue.slots = i + 1;
    // A layer that gives the place itself has no directory of one's own to give.
    bool own = code == 0 && job.scratch != ScratchPrefix(settings);
    // Room for a "./" in front and the longest scratch file name.
    if (!own || !JoinPath(job.scratch, Str("./") + longest, room)) {
      CloseJobs(queue);
      TellNoScratch(run, bbs2diz, code, own);
      return false;
    }
    job.state = kJobFree;
    job.notes = job.lastNote = 0;
  }
  return true;
}

void CloseJobs(JobQueue& queue) {
  for (int i = 0; i < queue.slots; ++i) {
    ResultCode removed = RemoveScratchDirectory(queue.job[i].scratch);  // with what is left in it
    if (removed != 0)
      LogError(queue.run->log, ResultMessage(removed, queue.job[i].scratch) + Str(", can't erase directory.."));
  }
  queue.slots = 0;
}

Job& NextFreeJob(JobQueue& queue) {
  int i = 0;
  while (queue.job[i].state != kJobFree) ++i;
  return queue.job[i];
}

Job& AddJob(JobQueue& queue, const ShortString& path) {
  Job& job = NextFreeJob(queue);
  int i = JobIndex(queue, job);
  job.state = kJobRunning;
  job.stage = 0;
  job.finish = false;
  job.ranArchiver = false;
  job.nextEntry = 0;
  job.program = 0;
  job.childEnd = 0;
  job.path = path;
  job.notes = job.lastNote = 0;
  queue.order[(queue.first + queue.count) % kChildCapacity] = i;
  ++queue.count;
  return job;
}

bool RoomForJob(const JobQueue& queue) {
  return queue.count < queue.slots && queue.running < queue.jobs;
}

int JobIndex(const JobQueue& queue, const Job& job) { return static_cast<int>(&job - queue.job); }

bool FirstJobDone(const JobQueue& queue) {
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

int WaitForJob(JobQueue& queue) {
  int tag;
  ResultCode end = WaitForChild(tag);
  if (end == kErrNoChildren || tag < 0 || tag >= queue.slots) {
    queue.running = 0;
    return -1;
  }
  --queue.running;
  EndRunIfStopped(queue.run->log);  // nothing of what the ended one left is taken in
  queue.job[tag].childEnd = end;
  return tag;
}

Job* NextJobStep(JobQueue& queue, int until, bool& turn) {
  for (;;) {
    // A new file is begun before the turns that wait: its child starts the sooner.
    if (until == kUntilRoom && RoomForJob(queue)) return 0;
    turn = FirstJobDone(queue);
    if (turn) return &FirstJob(queue);
    if (until == kUntilTurnsTaken || (until == kUntilEmpty && queue.count == 0)) return 0;
    int index = WaitForJob(queue);
    if (index >= 0) return &queue.job[index];
    for (int i = 0; i < queue.slots; ++i)  // no child left: nothing more will end
      if (queue.job[i].state == kJobRunning) queue.job[i].state = kJobDone;
  }
}

void AddNote(Job& job, int kind, const ShortString& text) {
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
  for (JobNote* note = job.notes; note; note = note->next) {
    switch (note->kind) {
      case kNoteRaw: LogRawLine(log, note->text); break;
      case kNoteText: LogText(log, note->text); break;
      case kNoteStatus: ShowStatus(log, note->text); break;
      default: ReportFailure(log, static_cast<FailureReport>(note->kind), note->text); break;
    }
  }
}

void LeaveJobForLaterRun(JobQueue& queue, Job& job, const ShortString& scratch) {
  ShortString lines[2];
  for (int i = 0, n = LeaveForLaterRun(*queue.run, *job.program, job.path, job.childEnd, scratch, lines); i < n; ++i)
    AddNote(job, kNoteError, lines[i]);
  job.finish = false;
  job.state = kJobDone;
}

ShortString JobDescriptionFile(const SettingsRecord& settings, const Job& job) {
  ShortString file = job.scratch + settings.DIZNAME;
  bool absolute = Length(file) > 0 && (At(file, 1) == kNameSeparator ||
                                       (Length(file) > 1 && At(file, 2) == ':'));
  // An archiver that drops the directories of a relative name may keep a "./".
  return absolute ? file : Str(".") + CharStr(kNameSeparator) + file;
}

// The settings stand for the job's own scratch names while its arguments are made,
// so that every macro keeps its one expansion rule.
struct RunNames {
  const ShortString* scratch;
  ShortString dizName;
};

static RunNames TakeJobNames(SettingsRecord& settings, const Job& job, bool archiver) {
  RunNames run = {settings.Scratch, settings.DIZNAME};
  settings.Scratch = &job.scratch;
  if (archiver) settings.DIZNAME = JobDescriptionFile(settings, job);
  return run;
}

static void GiveBackNames(SettingsRecord& settings, const RunNames& run) {
  settings.Scratch = run.scratch;
  settings.DIZNAME = run.dizName;
}

bool StartInScratch(const ArchiverEntry& entry, JobQueue& queue, Job& job, bool archiver,
                    FailureReport how) {
  SettingsRecord& settings = queue.run->settings;
  RunNames names = TakeJobNames(settings, job, archiver);
  ShortString failure;
  bool started = StartArchiverChild(*queue.run, entry, job.path, JobIndex(queue, job), failure);
  job.program = &entry;
  if (started) ++queue.running;
  else AddNote(job, how, failure);
  GiveBackNames(settings, names);
  return started;
}

// The first program of table serving path whose parameters would not fit.
static const ArchiverEntry* FirstTooLong(const ArchiverTable& table, JobQueue& queue, const Job& job,
                                         const ShortString& path, bool archiver) {
  SettingsRecord& settings = queue.run->settings;
  RunNames names = TakeJobNames(settings, job, archiver);
  const ArchiverEntry* tooLong = 0;
  KInt next = 0;
  ArgumentList arguments;
  while (const ArchiverEntry* entry = NextFitting(table, path, next))
    if (!tooLong && !ArchiverArguments(settings, From80(entry->parameterTemplate), path, arguments))
      tooLong = entry;
  GiveBackNames(settings, names);
  return tooLong;
}

bool FitsInScratch(JobQueue& queue, const ShortString& path, bool bbs2diz) {
  Run& run = *queue.run;
  const Job& job = NextFreeJob(queue);
  const ArchiverEntry* tooLong = FirstTooLong(run.dearchivers, queue, job, path, false);
  if (!tooLong && bbs2diz) tooLong = FirstTooLong(run.archivers, queue, job, path, true);
  if (!tooLong) return true;
  TellFallback(run, bbs2diz, Str("parameters for ") + From80(tooLong->program) +
                             Str(" too long in a file's own scratch directory"));
  return false;
}
