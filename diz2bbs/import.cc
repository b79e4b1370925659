// import.cc — one file's description file, extracted by the dearchivers, appended to
// the description list as a new entry: the steps each file of a DIZ2BBS pass goes through.
#include "diz2bbs/diz2bbs.h"
#include "config/settings.h"
#include "config/tables.h"
#include "files/entries.h"
#include "files/message.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "log/status.h"
#include "text/template.h"
#include "text/toolkit.h"

static void CloseChecked(TextFile& file) {
  CloseText(file);
  CheckFailure();
}

// The list an entry goes into: the file, opened by its spelling on disk, and its name
// as the log tells it.
struct EntryList {
  TextFile file;
  const ShortString* name;
};

// An entry goes into the list whole or not at all: a failed write cuts the list back
// to its length before the entry, then the run ends with the failure, named in the log.
[[noreturn]] static void EntryFailed(ActivityLog& log, EntryList& list, ResultCode code) {
  CutBackText(list.file);
  TakeFailure();
  LogError(log, Str("Error ") + NumberText(static_cast<unsigned>(code)) + Str(" writing ") + *list.name +
                    Str(", entry not appended.."));
  RunError(code);
}

// A last line without its line end would take the entry as its own text: it is
// ended first.
static void WriteEntryLine(ActivityLog& log, EntryList& list, const ShortString& line) {
  EndLastLine(list.file);
  WriteText(list.file, line);
  WriteLineEnd(list.file);
  ResultCode code = TakeFailure();
  if (code != 0) EntryFailed(log, list, code);
}

static void PadName(ShortString& line, int32_t width) {
  while (Length(line) < width && Length(line) < kShortCapacity) AppendChar(line, ' ');
}

// The start of an entry line: the name padded with blanks to width characters, and
// one blank at least, so that a long name never runs into its description and the
// entry is found again by its name.
static ShortString EntryStart(const ShortString& name, int32_t width) {
  ShortString line = name;
  PadName(line, width < kShortCapacity ? width : kShortCapacity);
  if (Length(line) == Length(name)) AppendChar(line, ' ');
  return line;
}

// The entry from the description file: the name padded to DESCPOS + 1 characters and
// the first line whole, then each later line behind DESCPOS blanks, cut to MAXDESCLEN;
// MAXDESCLINES lines in all, from the file's first MAXEXTRACT bytes, so that the
// builds whose dearchivers cannot be bounded take the same text, and nothing behind
// is read. The bounds are whole 32-bit values on every build. Gives what the log
// line tells of them: empty when neither cut the description.
static ShortString WriteExtractedEntry(Run& run, EntryList& list, const ShortString& name, TextFile& diz) {
  const int32_t most = run.settings.MAXDESCLINES, bytes = run.settings.MAXEXTRACT;
  LimitText(diz, bytes);
  ShortString line = EntryStart(name, run.settings.DESCPOS < kShortCapacity ? run.settings.DESCPOS + 1
                                                                        : kShortCapacity);
  bool end = AtEnd(diz);
  CheckFailure();
  if (!end) {
    line = line + ReadLine(diz);
    CheckFailure();
  }
  WriteEntryLine(run.log, list, line);

  KInt indent = static_cast<KInt>(run.settings.DESCPOS);  // counts have the build's width
  KInt taken = static_cast<KInt>(run.settings.MAXDESCLEN);
  for (int32_t lines = 1;; ++lines) {
    end = AtEnd(diz);
    CheckFailure();
    if (end) break;
    if (most > 0 && lines >= most) return CutNote("description", most, "line");
    ShortString text = ReadLine(diz);
    CheckFailure();
    if (taken <= 0) text.len = 0;
    else if (taken < Length(text)) Cut(text, taken);
    ShortString continuation;
    PadName(continuation, indent);
    WriteEntryLine(run.log, list, continuation + text);
  }
  // A file read up to the bound counts as cut: the native build's dearchiver stopped there.
  if (bytes > 0 && TextPosition(diz) >= bytes) return CutNote("extraction", bytes, "byte");
  return Str("");
}

// A full scratch disk leaves the description file cut, empty or not made at all, and
// what was read would stay listed for good. So once the dearchivers have run, the
// scratch directory must still take more text: appended to the extracted file while
// it still holds its room (it is removed next), or in a file of its own at the
// scratch name when none was extracted (removed again). A scratch name that cannot be
// opened at all (a missing directory, no access) is no sign of a full disk.
static bool ScratchHasRoom(const ShortString& scratch, bool extracted) {
  CheckFailure();  // checked use: what is pending after the probe is then its own
  TextFile probe;
  AssignText(probe, scratch);
  ResultCode code = extracted ? OpenTextForAppending(probe) : CreateEmptyText(probe);
  if (code != 0) return code == kErrFileNotFound || code == kErrPathNotFound || code == kErrAccessDenied;
  WriteProbeText(probe);
  CloseText(probe);
  bool room = TakeFailure() == 0;
  if (!extracted) EraseFile(scratch);
  return room;
}

// The matching dearchivers of a file run one after another, as both extract into the
// same scratch directory; a start that fails is told and the next one tried.
static void StartNextDearchiver(JobQueue& queue, Job& job) {
  Run& run = *job.pass->run;
  while (const ArchiverEntry* entry = NextFitting(run.dearchivers, job.path, job.nextEntry))
    if (StartJobProgram(*entry, queue, job, false, kReportAsError)) return;  // its end comes back here
  // Two extracted files of one name in two letter cases: which one is the archive's
  // own cannot be told, so neither is taken and a later run tries again.
  if (!NoScratchTwins(run.log, job.places->scratchFile, "file")) job.finish = false;
  job.state = kJobDone;
}

// A file's line, then what is decided before its dearchivers run: a file listed
// already, the list made where there is none, the scratch file cleared.
static void BeginImport(JobQueue& queue, Job& job) {
  Pass& pass = *job.pass;
  Run& run = *pass.run;
  ShortString name = NameOnly(job.path);
  LogPartial(run.log, Str(" [-] -> Searching for desc of ") + name);
  ShowStatus(run.log, Str(" [-] -> Searching for desc of ") + job.path);
  job.state = kJobDone;
  ListedNames& listed = *pass.listed;
  if (NameListed(listed, name)) {
    // A snapshot lost in the middle of the pass lists nothing: then nothing more
    // is appended, or every listed file would be appended again.
    if (listed.lost) {
      LogError(run.log, ResultMessage(listed.lost, listed.snapshot) + Str(", can't read list snapshot.."));
      pass.closed = true;
    } else {
      LogRawLine(run.log, Str(" - already existing..."));
    }
    return;
  }
  const Places& places = *job.places;
  if (!FileExists(places.listFile)) {
    TextFile list;
    AssignText(list, places.listFile);
    ResultCode code = CreateEmptyText(list);
    if (code != 0) {
      LogError(run.log, ResultMessage(code, places.list));
      return;
    }
    CloseText(list);  // a failure pending from before ends the run at the entry's checked open
  }
  if (run.dearchivers.count <= 0) return;
  ResultCode code = ClearJobFile(queue, job, places.scratchFile);
  if (code != 0) {  // left out: a later run imports the file
    LogError(run.log, ScratchFailure(code, places.scratchFile));
    return;
  }
  job.state = kJobRunning;
  job.finish = true;
  StartNextDearchiver(queue, job);
}

// After a dearchiver's end: the next one, or, when it was ended, no entry at the turn,
// whatever another dearchiver extracted.
static void ContinueImport(JobQueue& queue, Job& job) {
  if (WasEnded(job.childEnd)) LeaveJobForLaterRun(job, job.places->scratchFile);
  else StartNextDearchiver(queue, job);
}

// At the file's turn: the entry from the description file extracted into its scratch
// file (or the default) appended to the list, bound to its name.
static void AppendEntry(JobQueue& queue, Job& job) {
  Run& run = *job.pass->run;
  const Places& places = *job.places;
  ShortString name = NameOnly(job.path);
  const ShortString& scratch = places.scratchFile;
  EntryList list;
  list.name = &places.list;
  AssignText(list.file, places.listFile);
  CheckResult(OpenTextForAppending(list.file));
  MarkText(list.file);  // from here on, a stop leaves the list as it was
  CheckFailure();
  bool found = EntryExists(scratch, kAttrArchive);
  bool entry = found || Length(run.settings.DESCNOFOUND) > 0;
  ShortString cut;  // what the log line tells of the bounds
  if (found) {
    TextFile diz;
    AssignText(diz, scratch);
    CheckResult(OpenTextForReading(diz));
    cut = WriteExtractedEntry(run, list, name, diz);
    CloseChecked(diz);
  } else if (entry) {
    WriteEntryLine(run.log, list, EntryStart(name, run.settings.DESCPOS) + run.settings.DESCNOFOUND);
  }
  bool room = !entry || ScratchHasRoom(scratch, found);
  if (found) CheckResult(ClearJobFile(queue, job, scratch));
  if (!room) {
    ResultCode code = CutBackText(list.file);
    if (code != 0) RunError(code);
    LogError(run.log, Str("No room for ") + scratch + Str(", file left for a later run.."));
    return;
  }
  CloseText(list.file);
  ResultCode code = TakeFailure();
  if (code != 0) EntryFailed(run.log, list, code);
  if (found) {
    LogRawLine(run.log, Str(" - ok") + cut);
  } else {
    LogText(run.log, Str(" - not found"));
    LogRawLine(run.log, entry ? Str(", using default description") : Str(""));
  }
}

static void FinishImport(JobQueue& queue, Job& job) {
  if (job.finish) AppendEntry(queue, job);
}

// A listed file (as far as the index tells without reading) starts no dearchiver.
static bool MayImport(Pass& pass, const ShortString& path) {
  return pass.run->dearchivers.count > 0 && !ListedForSure(*pass.listed, NameOnly(path));
}

const PassSteps kImportPass = {false, true, OpenImport, CloseImport, BeginImport, ContinueImport, FinishImport,
                               MayImport};
