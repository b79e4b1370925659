// log.cc — the activity log: stamped and plain lines, on the console and in the log file.
#include "log/log.h"

#include "log/status.h"
#include "text/toolkit.h"

// Appends text, cut at the capacity.
static void Append(ShortString& s, const ShortString& text) {
  int room = kShortCapacity - s.len, count = text.len < room ? text.len : room;
  for (int i = 0; i < count; i++) s.ch[s.len + i] = text.ch[i];
  s.len = static_cast<unsigned char>(s.len + count);
}

// Appends ZeroPad (NumberText (value), 2), built at once for the values of a clock.
static void AppendTwoDigits(ShortString& s, int value) {
  if (value < 0 || value > 99) {
    Append(s, ZeroPad(NumberText(static_cast<unsigned>(value)), 2));
    return;
  }
  AppendChar(s, static_cast<char>('0' + value / 10));
  AppendChar(s, static_cast<char>('0' + value % 10));
}

ShortString DateText() {
  DateReading date = CurrentDate();
  ShortString text;
  AppendTwoDigits(text, date.day);
  AppendChar(text, '.');
  AppendTwoDigits(text, date.month);
  AppendChar(text, '.');
  if (date.year >= 1000 && date.year <= 9999) AppendTwoDigits(text, date.year % 100);  // its 3rd and 4th digit
  else Append(text, Copy(NumberText(static_cast<unsigned>(date.year)), 3, 2));
  return text;
}

ShortString TimeText() {
  TimeReading time = CurrentTime();
  ShortString text;
  AppendTwoDigits(text, time.hour);
  AppendChar(text, ':');
  AppendTwoDigits(text, time.minute);
  AppendChar(text, ':');
  AppendTwoDigits(text, time.second);
  return text;
}

// " dd.mm.yy hh:mm:ss " + text, cut to 255 as a whole; the date is read first.
static ShortString Stamped(const ShortString& text) {
  ShortString date = DateText();
  ShortString time = TimeText();
  ShortString line;
  AppendChar(line, ' ');
  Append(line, date);
  AppendChar(line, ' ');
  Append(line, time);
  AppendChar(line, ' ');
  Append(line, text);
  return line;
}

// Another run may write the same log: a line is held from its first text to its
// end, so the two runs' lines stay whole.
static void HoldLogFile(ActivityLog& log) {
  if (kSharedFiles && !log.holding) HoldText(log.file);
  log.holding = true;
}

// The lines go to the log file here. The log file is written in unchecked use (here
// and where OpenLog ends another run's last line): a failed write stays pending, so
// nothing more is written, console included, until the next checked operation ends
// the run with it (CloseLog at the latest).
static void WriteLogFile(ActivityLog& log, const ShortString& text, bool lineEnd) {
  if (log.unavailable) return;
  HoldLogFile(log);
  WriteText(log.file, text);
  if (!lineEnd) return;
  WriteLineEnd(log.file);
  if (kSharedFiles) ReleaseText(log.file);  // also writes the line out
  log.holding = false;
}

static void Emit(ActivityLog& log, const ShortString& text, bool lineEnd) {
  WriteLogFile(log, text, lineEnd);
  ConsoleWrite(text);
  if (lineEnd) ConsoleLineEnd();
  if (lineEnd)
    log.lineOpen = false;
  else if (text.len > 0)
    log.lineOpen = true;
}

bool HeldBack(const ActivityLog& log, int kind, const ShortString& text) {
  if (kChildCapacity <= 1 || !log.hold) return false;  // nothing is held where one program runs at a time
  HeldLine* line = static_cast<HeldLine*>(GetBlock(sizeof(HeldLine)));
  line->kind = static_cast<unsigned char>(kind);
  line->text = text;
  line->next = 0;
  if (log.hold->last) log.hold->last->next = line;
  else log.hold->first = line;
  log.hold->last = line;
  return true;
}

void LogLine(ActivityLog& log, const ShortString& text) {
  if (!HeldBack(log, kHeldLine, text)) Emit(log, Stamped(text), true);
}

// A file's line begins once the file before it is done: a stop asked for meanwhile
// takes effect here.
void LogPartial(ActivityLog& log, const ShortString& text) {
  EndRunIfStopped(log);
  if (!HeldBack(log, kHeldPartial, text)) Emit(log, Stamped(text), false);
}
void LogText(ActivityLog& log, const ShortString& text) {
  if (!HeldBack(log, kHeldText, text)) Emit(log, text, false);
}
void LogRawLine(ActivityLog& log, const ShortString& text) {
  if (!HeldBack(log, kHeldRaw, text)) Emit(log, text, true);
}

void LogError(ActivityLog& log, const ShortString& text) {
  log.errorTold = true;
  if (!HeldBack(log, kHeldError, text)) Emit(log, Stamped(Str("[err] ") + text), true);
}

void ReportFailure(ActivityLog& log, FailureReport how, const ShortString& text) {
  log.errorTold = true;  // however it is told
  switch (how) {
    case kReportOnConsole:  // the log's line stays open for the outcome
      if (HeldBack(log, kHeldConsole, text)) break;
      ConsoleWrite(text);
      ConsoleLineEnd();
      CheckFailure();
      break;
    case kReportAsLine: LogLine(log, text); break;
    case kReportAsError: LogError(log, text); break;
  }
}

void HoldLog(ActivityLog& log, HeldLines* hold) { log.hold = hold; }

void StartHeldLines(HeldLines& lines) { lines.first = lines.last = 0; }

void DropHeldLines(HeldLines& lines) {
  while (HeldLine* line = lines.first) {
    lines.first = line->next;
    FreeBlock(line, sizeof(HeldLine));
  }
  lines.last = 0;
}

void WriteHeldLines(ActivityLog& log, HeldLines& lines) {
  for (HeldLine* line = lines.first; line; line = line->next) {
    const ShortString& text = line->text;
    switch (line->kind) {
      case kHeldLine: LogLine(log, text); break;
      case kHeldPartial: LogPartial(log, text); break;
      case kHeldText: LogText(log, text); break;
      case kHeldRaw: LogRawLine(log, text); break;
      case kHeldError: LogError(log, text); break;
      case kHeldConsole: ReportFailure(log, kReportOnConsole, text); break;
      case kHeldStatus: ShowStatus(log, text); break;
    }
  }
  DropHeldLines(lines);
}

// The run goes on on the console only, so it cannot keep the record it was asked for.
static void TellNoLog(ActivityLog& log) {
  log.errorTold = true;
  LogLine(log, Str(" ! I can't make log file!!!.."));
}

bool IsLogOpen(const ActivityLog& log) { return !log.unavailable; }

// The configuration is read while the log is written: as its own log it would
// grow with every line read from it, and the run would never end.
static bool NamesConfiguration(const ActivityLog& log, const ShortString& name) {
  ShortString here = Str(".") + CharStr(kNameSeparator) + log.configuration;
  return SameText(name, log.configuration) || SameText(name, here) ||
         (kRunsMeet && SameFile(name, log.configuration));
}

void OpenLog(ActivityLog& log, const ShortString& name) {
  // A log already open is written out and closed first, so none of its
  // lines is lost when the log moves to another file.
  if (!log.unavailable) {
    if (log.holding) ReleaseText(log.file);
    CloseText(log.file);
    CheckFailure();
  }
  log.holding = false;
  AssignText(log.file, name);
  SetStopRecord(&log.file);  // a run-time error stop ends the log's line with its message
  log.lineOpen = false;
  if (NamesConfiguration(log, name)) {
    log.unavailable = true;
    TellNoLog(log);
    return;
  }
  // A run started at the same moment may make the file between the two steps:
  // it is then appended to, never emptied.
  bool made = false;
  log.unavailable = true;
  for (int attempt = 0; attempt < (kRunsMeet ? 2 : 1) && log.unavailable && !made; ++attempt) {
    if (OpenTextForReading(log.file) == 0) {  // only to learn whether the file exists and can be read
      log.unavailable = false;
      CloseText(log.file);
      CheckResult(OpenTextForAppending(log.file));
      // A run that ended in mid-line: this one starts on a new line. Where another
      // run's line may be under way, that end waits for it.
      HoldLogFile(log);
      EndLastLine(log.file);
    } else {
      // Where no other run can make it meanwhile, an existing file is emptied.
      made = (kRunsMeet ? CreateText(log.file) : CreateEmptyText(log.file)) == 0;
    }
  }
  if (made) {
    log.unavailable = false;
    LogLine(log, Str(" * Made new log file"));
  } else if (log.unavailable) {
    TellNoLog(log);
  }
  if (!log.unavailable) LogLine(log, log.title + Str(": started.."));
}

void CloseLog(ActivityLog& log) {
  if (log.unavailable) return;
  LogLine(log, Str("End.."));
  WriteLogFile(log, Str(""), true);  // an empty line between this run and the next
  ConsoleLineEnd();
  CheckFailure();
  CloseText(log.file);
  CheckFailure();
}

void WriteOutLog(ActivityLog& log) {
  if (!log.unavailable) FlushText(log.file);
}

void EndRunIfStopped(ActivityLog& log) {
  int code = StopRequest();
  if (code == 0) return;
  log.hold = 0;  // what is held is never written
  int tag;
  while (WaitForChild(tag) != kErrNoChildren) {  // the archivers still running are ended first
  }
  if (log.lineOpen) LogRawLine(log, Str(""));
  LogLine(log, Str(" ! Stopped on request, the run ends here.."));
  CloseLog(log);
  EndProgram(code);
}
