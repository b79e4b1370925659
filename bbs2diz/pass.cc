// pass.cc — the BBS2DIZ pass's start and end (the list's lookup), and the scratch place's probe.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "files/entries.h"
#include "files/message.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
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

// The pass's lookup of its list; an unreadable list takes one archive at a time.
bool OpenUpdate(Pass& pass) {
  Run& run = *pass.run;
  if (kCaseSensitiveNames && !NoCaseTwins(run.log, pass.places.list, "directory")) return false;
  ListLookup& lookup = pass.entries;
  StartListLookup(lookup, run, pass.places);
  pass.lookup = &lookup;
  pass.opened = 1;
  pass.jobs = PassJobs(run, true);
  if (kChildCapacity > 1 && pass.jobs > 1 && !ListOpens(pass.places.list)) {
    TellFallback(run, true, Str("a list that cannot be read"));
    pass.jobs = 1;
  }
  return true;
}

void CloseUpdate(Pass& pass) {
  if (pass.opened) DropListLookup(*pass.lookup);
}

void Bbs2DizPass(Run& run, const ShortString& directory) { TakeDirectory(run, directory, kUpdatePass); }
