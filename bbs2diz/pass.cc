// pass.cc — the BBS2DIZ directory pass: the list's lookup and the visit of every archive.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/message.h"
#include "text/template.h"
#include "text/toolkit.h"

void CheckScratchTakesFile(const ShortString& scratch) {
  TextFile probe;
  AssignText(probe, scratch);
  CheckResult(CreateEmptyText(probe));
  WriteProbeText(probe);
  CloseText(probe);
  CheckFailure();
  CheckResult(EraseFile(scratch));
}

// Whether the list opens: where it does not, the first archive that needs its entry
// stops the run, and in flight that would come before the lines of the files ahead.
static bool ListOpens(const ShortString& list) {
  TextFile file;
  AssignText(file, list);
  if (OpenTextForReading(file) != 0) return false;
  CloseText(file);
  CheckFailure();
  return true;
}

static void UpdateArchives(Pass& pass) {
  Run& run = *pass.run;
  ListLookup lookup;
  StartListLookup(lookup, run, pass.places);
  pass.lookup = &lookup;
  int jobs = PassJobs(run, true);
  if (jobs > 1 && !ListOpens(pass.places.list)) {
    TellFallback(run, true, Str("a list that cannot be read"));
    jobs = 1;
  }
  JobQueue& queue = PassQueue();
  OpenJobs(queue, pass, jobs);
  VisitFiles(queue, pass, kArchiveSteps);
  CloseJobs(queue, run);
  DropListLookup(lookup);
}

void Bbs2DizPass(Run& run, const ShortString& text) {
  Pass pass;
  if (!BeginDirectoryPass(run, text, true, pass)) return;
  if (!kCaseSensitiveNames || NoCaseTwins(run.log, pass.places.list, "directory")) UpdateArchives(pass);
  EndDirectoryPass(pass);
}
