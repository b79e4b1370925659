// archiver.cc — the start of an archiver for one file: its arguments from its template
// and the settings, the start itself, and how a failed start is told.
#include "area/area.h"

#include "config/settings.h"
#include "log/log.h"
#include "text/message.h"
#include "text/toolkit.h"

void ReportFailure(FailureReport how, const ShortString& text) {
  switch (how) {
    case kReportOnConsole:  // the log's line stays open for the outcome
      ConsoleWrite(text);
      ConsoleLineEnd();
      CheckFailure();
      break;
    case kReportAsLine: LogLine(Log, text); break;
    case kReportAsError: LogError(Log, text); break;
  }
}

// tag < 0: waits for the program's end.
static bool Start(const ArchiverEntry& entry, const ShortString& path, int tag, ShortString& failure) {
  ShortString program = From80(entry.program);
  ArgumentList arguments;
  bool fits = ArchiverArguments(From80(entry.parameterTemplate), path, arguments);
  if (fits) {
    EndRunIfStopped(Log);  // no program starts after a stop was asked for
    WriteOutLog(Log);
  }
  ResultCode code = !fits ? static_cast<ResultCode>(kErrArgumentsTooLong)
                    : tag < 0 ? RunProgram(program, arguments)
                              : StartProgram(program, arguments, tag);
  if (fits && tag < 0) EndRunIfStopped(Log);  // nothing of what it left is taken in
  if (code == 0) return true;
  failure = code == kErrArgumentsTooLong ? Str("Parameters for ") + program + Str(" too long, not started")
                                         : ResultMessage(code, program);
  return false;
}

bool StartArchiver(const ArchiverEntry& entry, const ShortString& path, FailureReport how) {
  ShortString failure;
  if (Start(entry, path, -1, failure)) return true;
  ReportFailure(how, failure);
  return false;
}

bool StartArchiverChild(const ArchiverEntry& entry, const ShortString& path, int tag,
                        ShortString& failure) {
  return Start(entry, path, tag, failure);
}

Expansion ExpandArchiverTemplate(const ShortString& templateText, const ShortString& path) {
  Expansion e = StartExpansion(templateText);
  ShortString safePath = path;
  if (Length(path) > 0 && At(path, 1) == '-') {
    if (Length(path) + 2 > kShortCapacity) e.cut = true;
    safePath = Str(".") + CharStr(kNameSeparator) + path;
  }
  ExpandTemplate(e, safePath, Str("@File"));
  ExpandTemplate(e, Settings.DIZNAME, Str("@FDiz"));
  ExpandTemplate(e, Settings.FILESBBS, Str("@fBBS"));
  ExpandTemplate(e, ScratchPrefix(), Str("@tmpDir"));
  ExpandTemplate(e, Settings.TMPNAME, Str("@tmpName"));
  return e;
}

bool ArchiverArguments(const ShortString& templateText, const ShortString& path, ArgumentList& arguments) {
  Expansion e = ExpandArchiverTemplate(templateText, path);
  ExpansionArguments(e, arguments);
  return !e.cut;
}
