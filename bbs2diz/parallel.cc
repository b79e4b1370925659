// parallel.cc — BBS2DIZ with the presence checks and archivers of several archives
// running at once, each with a description file of its own; each archive's log lines
// are written at its turn, in the order of the search.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/toolkit.h"
#include "text/wording.h"

static JobQueue& Queue = Jobs;

enum { kPresenceCheck = 0, kAddingDescription = 1, kLeftAlone = 2 };  // Job.stage

static void LeaveAlone(Job& job, const ShortString& line) {
  job.stage = kLeftAlone;
  AddNote(job, kNoteError, line);
  job.state = kJobDone;
}

// The description from the list, written in the job's scratch directory for its
// archivers; then the matching archivers, one after another, as for one at a time.
static void StartNextArchiver(Job& job) {
  while (job.nextEntry < Archivers.count) {
    const ArchiverEntry& entry = *Archivers.entry[job.nextEntry++];
    if (!EntryFits(entry, job.path)) continue;
    AddNote(job, kNoteRaw, Str(kAddingDescriptionText));
    AddNote(job, kNoteStatus, Str("adding description to ") + job.path);
    job.ranArchiver = true;
    ShortString failure;
    if (StartInScratch(entry, Queue, job, true, failure)) return;  // its end comes back here
    AddNote(job, kNoteLine, failure);
  }
  if (!job.ranArchiver) AddNote(job, kNoteRaw, Str(""));  // ends the line the check opened
  job.state = kJobDone;
}

static void StartAdding(Job& job) {
  job.stage = kAddingDescription;
  job.nextEntry = 0;
  ArchiveUpdate update;  // written out at once: one archive's lines at a time
  StartUpdate(update, job.path);
  ShortString file;  // the job's description file, "./" in front at most
  if (!JoinPath(job.scratch, Settings.DIZNAME, file) || Length(file) + 2 > kShortCapacity ||
      !CollectDescription(update)) {  // a cut path would name another file
    AddNote(job, kNoteError, Str("Path too long, file left alone: ") + job.path);
    job.state = kJobDone;
    return;
  }
  WriteDescriptionFile(update, JobDescriptionFile(job));
  StartNextArchiver(job);
}

// The presence check's dearchivers, one after another into the job's scratch
// directory; after the last, the scratch file tells whether the archive has one.
static void StartNextDearchiver(Job& job) {
  while (job.nextEntry < Dearchivers.count) {
    const ArchiverEntry& entry = *Dearchivers.entry[job.nextEntry++];
    if (!EntryFits(entry, job.path)) continue;
    ShortString failure;
    if (StartInScratch(entry, Queue, job, false, failure)) return;
    AddNote(job, kNoteConsole, failure);  // on the console only, as one at a time
  }
  ShortString scratch, twins;
  JoinPath(job.scratch, Settings.TMPNAME, scratch);  // fits: BeginArchive made sure
  if (FindCaseTwins(scratch, "archive", twins)) {  // which one is its own cannot be told
    AddNote(job, kNoteError, twins);
    job.state = kJobDone;
    return;
  }
  if (!EntryExists(scratch, kAttrArchive)) {
    CheckScratchTakesFile(scratch);
    StartAdding(job);
    return;
  }
  ResultCode code = EraseFile(scratch);
  if (code != 0) RunError(code);
  CheckFailure();
  AddNote(job, kNoteRaw, Str(" ....skip"));
  job.state = kJobDone;
}

static void BeginArchive(Job& job) {
  if (Dearchivers.count <= 0) {  // nothing can tell: every archive gets its description
    StartAdding(job);
    return;
  }
  ShortString scratch;
  if (!JoinPath(job.scratch, Settings.TMPNAME, scratch)) {  // the answer is unknown
    LeaveAlone(job, Str("Path too long, file left alone: ") + job.path);
    return;
  }
  ResultCode code = ClearScratch(scratch);
  if (code != 0) {  // the answer is unknown: the archive is left alone
    AddNote(job, kNoteError, ScratchFailure(code, scratch));
    job.state = kJobDone;
    return;
  }
  StartNextDearchiver(job);
}

static void ContinueArchive(Job& job) {
  if (job.stage == kPresenceCheck)
    StartNextDearchiver(job);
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

static void FinishReadyArchives() {
  while (FirstJobDone(Queue)) {
    FinishArchive(FirstJob(Queue));
    DropFirstJob(Queue);
  }
}

static void TakeOneEnd() {
  int index = WaitForJob(Queue);
  if (index >= 0) {
    ContinueArchive(Queue.job[index]);
    return;
  }
  for (int i = 0; i < Queue.slots; ++i)  // no child left: nothing more will end
    if (Queue.job[i].state == kJobRunning) Queue.job[i].state = kJobDone;
}

bool UpdateSideBySide(const ShortString& directory, int jobs) {
  ShortString pattern;
  if (!JoinPath(directory, Str("*.*"), pattern) || jobs <= 1 || !OpenJobs(Queue, jobs)) return false;
  SearchState state;
  ResultCode step = FindFirstEntry(pattern, kAttrArchive, state);
  while (step == 0) {
    for (;;) {
      FinishReadyArchives();
      if (RoomForJob(Queue)) break;
      TakeOneEnd();
    }
    ShortString archivePath, trouble;
    bool fits = JoinPath(directory, state.name, archivePath);
    Job& job = AddJob(Queue, archivePath);
    if (!fits) {
      LeaveAlone(job, Str("Path too long, file left alone: ") + directory + state.name);
    } else if (!NameCanBeListed(state.name, trouble)) {
      LeaveAlone(job, trouble + PrintablePath(archivePath));
    } else {
      BeginArchive(job);
    }
    FinishReadyArchives();
    step = FindNextEntry(state);
  }
  EndSearch(state);
  while (Queue.count > 0) {
    if (!FirstJobDone(Queue)) TakeOneEnd();
    FinishReadyArchives();
  }
  CloseJobs(Queue);
  return true;
}
