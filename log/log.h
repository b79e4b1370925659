// log.h — the activity log: time-stamped lines on the console and in the log file.
#ifndef KELMOOR_LOG_LOG_H
#define KELMOOR_LOG_LOG_H

#include "platform/platform.h"

struct ActivityLog {
  bool unavailable;   // no log file open for writing
  bool lineOpen;      // the last text written has no line end yet
  TextFile file;
  ShortString title;  // the banner
  bool holding;       // a line of this run is under way in a log other runs write too
  ShortString configuration;  // the configuration file, which must never become the log
  bool errorTold;     // an error was told (log or console): the run did not do all its work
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
