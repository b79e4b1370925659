// log.h — the activity log: time-stamped lines on the console and in the log file.
#ifndef KELMOOR_LOG_LOG_H
#define KELMOOR_LOG_LOG_H

#include "platform/platform.h"

// Lines (or parts of lines, or the window title) held back, to be written later in the
// order they were held: a file's lines while the files before it are still under way.
// kind: which of the writers below held it.
enum { kHeldLine, kHeldPartial, kHeldText, kHeldRaw, kHeldError, kHeldConsole, kHeldStatus };
struct HeldLine {
  unsigned char kind;
  ShortString text;
  HeldLine* next;
};
struct HeldLines {
  HeldLine* first;
  HeldLine* last;
};

struct ActivityLog {
  bool unavailable;   // no log file open for writing
  bool lineOpen;      // the last text written has no line end yet
  TextFile file;
  ShortString title;  // the banner
  bool holding;       // a line of this run is under way in a log other runs write too
  ShortString configuration;  // the configuration file, which must never become the log
  bool errorTold;     // an error was told (log or console): the run did not do all its work
  HeldLines* hold;    // not 0: every line, text and title is held there instead of written
};

void OpenLog(ActivityLog& log, const ShortString& name);
bool IsLogOpen(const ActivityLog& log);
void LogLine(ActivityLog& log, const ShortString& text);     // stamp + text + line end
void LogPartial(ActivityLog& log, const ShortString& text);  // stamp + text
void LogText(ActivityLog& log, const ShortString& text);     // text
void LogRawLine(ActivityLog& log, const ShortString& text);  // text + line end
// stamp + "[err] " + text + line end; also while no log is open. Every error of a run
// is told here or by ReportFailure, which is what the exit status 1 comes from.
void LogError(ActivityLog& log, const ShortString& text);
void CloseLog(ActivityLog& log);

// How an archiver's failed start is told: on the console only (the log's line stays
// open), as a stamped line, or as an error line. Each way counts as an error told.
enum FailureReport { kReportOnConsole, kReportAsLine, kReportAsError };
void ReportFailure(ActivityLog& log, FailureReport how, const ShortString& text);

// While hold is set, what the log would write is held there (a stop still ends the run
// at once, and what is held then is never written); 0 writes again.
void HoldLog(ActivityLog& log, HeldLines* hold);
// Whether what a writer of kind would write with text is held (then it is).
bool HeldBack(const ActivityLog& log, int kind, const ShortString& text);
void StartHeldLines(HeldLines& lines);                     // none held
void WriteHeldLines(ActivityLog& log, HeldLines& lines);   // in the order held, and given back
void DropHeldLines(HeldLines& lines);                      // given back unwritten

// Before a program starts: the log's open line goes out to the file, so a run
// killed while the program runs still shows what it was working on.
void WriteOutLog(ActivityLog& log);

// When a stop was asked for (StopRequest): ends the open line, writes a line
// saying so, closes the log and ends the program. Called only where the lists
// are consistent: where a file's work begins and around every program start.
void EndRunIfStopped(ActivityLog& log);

ShortString DateText();  // dd.mm.yy
ShortString TimeText();  // hh:mm:ss

#endif
