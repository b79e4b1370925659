// archiver.cc — the start of an archiver for one file: its arguments from its template
// and the settings, and the start itself.
#include "area/area.h"

#include "log/log.h"
#include "files/message.h"
#include "text/toolkit.h"

// What a program of entry may do: every one runs for TIMELIMIT seconds at most; a
// dearchiver writes no file larger than MAXEXTRACT (an archiver rewrites whole archives).
static ChildLimits LimitsOf(const Run& run, const ArchiverEntry& entry) {
  bool dearchiver = false;
  for (KInt i = 0; i < run.dearchivers.count; ++i)
    if (run.dearchivers.entry[i] == &entry) dearchiver = true;
  ChildLimits limits;
  limits.seconds = run.settings.TIMELIMIT > 0 ? run.settings.TIMELIMIT : 0;
  limits.fileSize = dearchiver && run.settings.MAXEXTRACT > 0 ? run.settings.MAXEXTRACT : 0;
  return limits;
}

// tag < 0: waits for the program's end. 0 when it started (and, waited for, ended by
// itself), else its code, with failure in words for a start that failed.
static ResultCode Start(Run& run, const ArchiverEntry& entry, const ShortString& path, int tag,
                        ShortString& failure) {
  ShortString program = From80(entry.program);
  ArgumentList arguments;
  bool fits = ArchiverArguments(run.settings, From80(entry.parameterTemplate), path, arguments);
  if (fits) {
    EndRunIfStopped(run.log);  // no program starts after a stop was asked for
    WriteOutLog(run.log);
  }
  ResultCode code = !fits ? static_cast<ResultCode>(kErrArgumentsTooLong)
                    : tag < 0 ? RunProgram(program, arguments, LimitsOf(run, entry))
                              : StartProgram(program, arguments, tag, LimitsOf(run, entry));
  if (fits && tag < 0) EndRunIfStopped(run.log);  // nothing of what it left is taken in
  if (code == 0 || WasEnded(code)) return code;
  failure = code == kErrArgumentsTooLong ? Str("Parameters for ") + program + Str(" too long, not started")
                                         : ResultMessage(code, program);
  return code;
}

ResultCode StartArchiver(Run& run, const ArchiverEntry& entry, const ShortString& path, FailureReport how) {
  ShortString failure;
  ResultCode end = Start(run, entry, path, -1, failure);
  if (end != 0 && !WasEnded(end)) ReportFailure(run.log, how, failure);
  return end;
}

bool StartArchiverChild(Run& run, const ArchiverEntry& entry, const ShortString& path, int tag,
                        ShortString& failure) {
  return Start(run, entry, path, tag, failure) == 0;
}

bool WasEnded(ResultCode end) { return end == kErrTimeLimit || end == kErrStopped; }

int LeaveForLaterRun(const Run& run, const ArchiverEntry& entry, const ShortString& path, ResultCode end,
                     const ShortString& scratch, ShortString lines[2]) {
  ShortString program = From80(entry.program);
  lines[0] = end == kErrTimeLimit
                 ? program + Str(" ran past its time limit of ") +
                       NumberText(static_cast<unsigned>(run.settings.TIMELIMIT)) + Str(" s on ") + path +
                       Str(" and was ended, file left for a later run..")
                 : program + Str(" was ended on the stop request, file ") + path + Str(" left for a later run..");
  ResultCode code = Length(scratch) > 0 ? ClearScratch(scratch) : 0;
  if (code == 0) return 1;
  lines[1] = ScratchFailure(code, scratch);
  return 2;
}

void LogLeftForLaterRun(Run& run, const ArchiverEntry& entry, const ShortString& path, ResultCode end,
                        const ShortString& scratch) {
  ShortString lines[2];
  for (int i = 0, n = LeaveForLaterRun(run, entry, path, end, scratch, lines); i < n; ++i) LogError(run.log, lines[i]);
}

Expansion ExpandArchiverTemplate(const SettingsRecord& settings, const ShortString& templateText,
                                 const ShortString& path) {
  Expansion e = StartExpansion(templateText);
  ShortString safePath = path;
  if (Length(path) > 0 && At(path, 1) == '-') {
    if (Length(path) + 2 > kShortCapacity) e.cut = true;
    safePath = Str(".") + CharStr(kNameSeparator) + path;
  }
  ExpandTemplate(e, safePath, Str("@File"));
  ExpandTemplate(e, settings.DIZNAME, Str("@FDiz"));
  ExpandTemplate(e, settings.FILESBBS, Str("@fBBS"));
  ExpandTemplate(e, ScratchPrefix(settings), Str("@tmpDir"));
  ExpandTemplate(e, settings.TMPNAME, Str("@tmpName"));
  return e;
}

bool ArchiverArguments(const SettingsRecord& settings, const ShortString& templateText,
                       const ShortString& path, ArgumentList& arguments) {
  Expansion e = ExpandArchiverTemplate(settings, templateText, path);
  ExpansionArguments(e, arguments);
  return !e.cut;
}
