// archive.cc — the steps each archive of a BBS2DIZ pass goes through: the check whether
// it carries its description file already, then its entry from the list written as the
// description file and added to it by the archivers.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "files/entries.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/toolkit.h"
#include "text/wording.h"

enum { kPresenceCheck = 0, kAddingDescription = 1 };  // Job.stage

// The matching archivers, one after another, as for one at a time.
static void StartNextArchiver(JobQueue& queue, Job& job) {
  Run& run = *job.pass->run;
  while (const ArchiverEntry* entry = NextFitting(run.archivers, job.path, job.nextEntry)) {
    LogRawLine(run.log, Str(kAddingDescriptionText));
    ShowStatus(run.log, Str("adding description to ") + job.path);
    job.ranArchiver = true;
    if (StartJobProgram(*entry, queue, job, true, kReportAsLine)) return;  // its end comes back here
  }
  if (!job.ranArchiver) LogRawLine(run.log, Str(""));  // ends the line the check opened
  job.state = kJobDone;
}

// The description from the list, written as the description file for the archivers.
static void StartAdding(JobQueue& queue, Job& job) {
  Run& run = *job.pass->run;
  const Places& places = *job.places;
  job.stage = kAddingDescription;
  job.nextEntry = 0;
  ArchiveUpdate update;  // written out at once: one archive's lines at a time
  StartUpdate(update, job.path);
  CollectDescription(run, update, *job.pass->lookup);
  // In a directory of the archive's own, what the check extracted there in another
  // letter case would take the text, and the archivers would be handed a name that
  // is not there.
  ResultCode code = job.alone ? 0 : ClearJobFile(queue, job, places.descriptionFile);
  if (code != 0) {
    LogError(run.log, ScratchFailure(code, places.descriptionFile));
    job.state = kJobDone;
    return;
  }
  TouchJobFiles(queue, job);  // the description file is written there
  WriteDescriptionFile(run, update, places.fdiz);
  if (update.cutAt > 0) LogText(run.log, CutNote("description", update.cutAt, "line"));
  StartNextArchiver(queue, job);
}

// The presence check's dearchivers, one after another into the scratch directory;
// after the last, the scratch file tells whether the archive has one.
static void StartNextDearchiver(JobQueue& queue, Job& job) {
  Run& run = *job.pass->run;
  while (const ArchiverEntry* entry = NextFitting(run.dearchivers, job.path, job.nextEntry))
    if (StartJobProgram(*entry, queue, job, false, kReportOnConsole)) return;  // the log's line stays open
  const ShortString& scratch = job.places->scratchFile;
  if (!NoScratchTwins(run.log, scratch, "archive")) {  // which one is its own cannot be told
    job.state = kJobDone;
    return;
  }
  if (!EntryExists(scratch, kAttrArchive)) {
    CheckScratchTakesFile(scratch);
    StartAdding(queue, job);
    return;
  }
  CheckResult(ClearJobFile(queue, job, scratch));
  LogRawLine(run.log, Str(" ....skip"));
  job.state = kJobDone;
}

// An archive going alone writes its description file in the current directory, held
// for the whole of its work: while another run keeps it, the rest is left alone.
static void BeginArchive(JobQueue& queue, Job& job) {
  Pass& pass = *job.pass;
  Run& run = *pass.run;
  if (job.alone && !HoldCurrentDirectory(run.log, pass.directory, job.here)) {
    pass.closed = true;
    job.state = kJobDone;
    return;
  }
  LogPartial(run.log, Str(" [-] -> searching for desc of ") + job.path);
  ShowStatus(run.log, Str("Searching for desc of ") + job.path);
  if (run.dearchivers.count <= 0) {  // nothing can tell: every archive gets its description
    StartAdding(queue, job);
    return;
  }
  // A leftover that cannot be removed would make the answer unknown: the archive is
  // left alone rather than given a description over one it may already carry.
  const ShortString& scratch = job.places->scratchFile;
  ResultCode code = ClearJobFile(queue, job, scratch);
  if (code != 0) {
    LogError(run.log, ScratchFailure(code, scratch));
    job.state = kJobDone;
    return;
  }
  StartNextDearchiver(queue, job);
}

// After a program's end: the next step, or, when it was ended, the archive as it is
// (in the presence check: no archiver runs).
static void ContinueArchive(JobQueue& queue, Job& job) {
  if (WasEnded(job.childEnd))
    LeaveJobForLaterRun(job, job.stage == kPresenceCheck ? job.places->scratchFile : Str(""));
  else if (job.stage == kPresenceCheck)
    StartNextDearchiver(queue, job);
  else
    StartNextArchiver(queue, job);
}

static void FinishArchive(JobQueue&, Job& job) { UnlockDirectory(job.here); }

static bool MayUpdate(Pass&, const ShortString&) { return true; }  // every archive is looked at

const PassSteps kUpdatePass = {true, false, OpenUpdate, CloseUpdate, BeginArchive, ContinueArchive, FinishArchive,
                               MayUpdate};
