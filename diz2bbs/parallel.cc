// parallel.cc — DIZ2BBS with the dearchivers of several files running at once; each
// file's entry and log lines are written at its turn, in the order of the search.
#include "diz2bbs/diz2bbs.h"
#include "config/settings.h"
#include "config/tables.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/message.h"
#include "text/toolkit.h"

static JobQueue& Queue = Jobs;

enum { kWholeTurn = 0, kNotesOnly = 1 };  // Job.stage: whether the turn opens a log line

static void LeaveAlone(Job& job, const ShortString& line) {
  job.stage = kNotesOnly;
  AddNote(job, kNoteError, line);
  job.state = kJobDone;
}

// The matching dearchivers of a file run one after another, as both extract into the
// same scratch directory; a start that fails is noted and the next one tried.
static void StartNextDearchiver(Job& job) {
  while (job.nextEntry < Dearchivers.count) {
    const ArchiverEntry& entry = *Dearchivers.entry[job.nextEntry++];
    if (!EntryFits(entry, job.path)) continue;
    ShortString failure;
    if (StartInScratch(entry, Queue, job, false, failure)) return;  // its end comes back here
    AddNote(job, kNoteError, failure);
  }
  // Two extracted files of one name in two letter cases: neither is taken.
  ShortString twins;
  if (FindCaseTwins(job.scratch + Settings.DIZNAME, "file", twins)) {
    AddNote(job, kNoteError, twins);
    job.finish = false;
  }
  job.state = kJobDone;
}

// What a run of one file at a time does before its dearchivers, with the lines it
// would write kept for the file's turn.
static void BeginImport(Job& job, ListedNames& listed) {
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
  if (!JoinPath(DirectoryPart(job.path), Settings.FILESBBS, listPath) ||
      !JoinPath(job.scratch, Settings.DIZNAME, scratch)) {  // cut, it would name another file
    AddNote(job, kNoteError, Str("Path too long, file left alone: ") + job.path);
    job.state = kJobDone;
    return;
  }
  if (!FileExists(listPath)) {
    TextFile list;
    AssignText(list, listPath);
    CreateEmptyText(list);
    ResultCode code = TakeFailure();
    if (code != 0) {
      AddNote(job, kNoteError, ResultMessage(code, listPath));
      job.state = kJobDone;
      return;
    }
    CloseText(list);
    CheckFailure();
  }
  ResultCode code = ClearScratch(scratch);
  if (code != 0) {  // left out: a later run imports the file
    AddNote(job, kNoteError, ScratchFailure(code, scratch));
    job.state = kJobDone;
    return;
  }
  job.finish = true;
  StartNextDearchiver(job);
}

static void FinishImport(Job& job) {
  if (job.stage == kWholeTurn) {
    LogPartial(Log, Str(" [-] -> Searching for desc of ") + NameOnly(job.path));
    ShowStatus(Log, Str(" [-] -> Searching for desc of ") + job.path);
  }
  WriteNotes(job);
  if (!job.finish) return;
  ShortString listPath, scratch;  // both fit: BeginImport made sure
  JoinPath(DirectoryPart(job.path), Settings.FILESBBS, listPath);
  JoinPath(job.scratch, Settings.DIZNAME, scratch);
  TextFile list;
  AssignText(list, listPath);
  AppendEntry(list, NameOnly(job.path), scratch);
}

static void FinishReadyFiles() {
  while (FirstJobDone(Queue)) {
    FinishImport(FirstJob(Queue));
    DropFirstJob(Queue);
  }
}

static void TakeOneEnd() {
  int index = WaitForJob(Queue);
  if (index >= 0) {
    StartNextDearchiver(Queue.job[index]);
    return;
  }
  for (int i = 0; i < Queue.slots; ++i)  // no child left: nothing more will end
    if (Queue.job[i].state == kJobRunning) Queue.job[i].state = kJobDone;
}

bool ImportSideBySide(const ShortString& directory, int jobs, ListedNames& listed) {
  ShortString pattern;
  if (!JoinPath(directory, Str("*.*"), pattern) || jobs <= 1 || !OpenJobs(Queue, jobs)) return false;
  SearchState state;
  ResultCode step = FindFirstEntry(pattern, kAttrArchive, state);
  while (step == 0 && !listed.lost) {
    ShortString path, trouble;
    bool fits = JoinPath(directory, state.name, path);
    if (!fits || !MatchesPattern(SkipFiles, NameOnly(path))) {
      for (;;) {
        FinishReadyFiles();
        if (RoomForJob(Queue)) break;
        TakeOneEnd();
      }
      Job& job = AddJob(Queue, path);
      if (!fits)
        LeaveAlone(job, Str("Path too long, file left alone: ") + directory + state.name);
      else if (!NameCanBeListed(NameOnly(path), trouble))
        LeaveAlone(job, trouble + PrintablePath(path));
      else
        BeginImport(job, listed);
      FinishReadyFiles();
    }
    step = FindNextEntry(state);
  }
  EndSearch(state);
  while (Queue.count > 0) {
    if (!FirstJobDone(Queue)) TakeOneEnd();
    FinishReadyFiles();
  }
  CloseJobs(Queue);
  return true;
}
