// reader.cc — reads kelmoor.cfg: key lines take effect at once, section lines run passes.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "driver/driver.h"
#include "log/log.h"
#include "text/message.h"
#include "text/toolkit.h"

static TextFile Config;  // static: keeps the DOS stack small

static bool ConfigEnded() {
  bool ended = AtEnd(Config);
  CheckFailure();
  return ended;
}

static ShortString NextConfigLine() {
  ShortString line = ReadLine(Config);
  CheckFailure();
  return line;
}

// Runs the pass of a section on every directory line of its body; returns
// the line that ended the body, or the last line read at the end of the file.
static ShortString RunSection(const ShortString& header, bool bbs2diz) {
  if (!IsLogOpen(Log)) OpenLog(Log, Settings.SELFLOG);
  ShortString line = header;
  while (!ConfigEnded()) {
    line = NextConfigLine();
    if (Length(line) > 0 && At(line, 1) == '[') break;
    if (!IsContentLine(line)) continue;
    if (bbs2diz)
      Bbs2DizPass(line);
    else
      Diz2BbsPass(line);
  }
  return line;
}

static void ApplyKeyLine(const ShortString& line) {
  ApplyTextSetting("FILESBBS", Settings.FILESBBS, kShortCapacity, line);
  ApplyTextSetting("DESCNOFOUND", Settings.DESCNOFOUND, kShortCapacity, line);
  ApplyTextSetting("DIZNAME", Settings.DIZNAME, kShortCapacity, line);
  ApplyTextSetting("TMPDIR", Settings.TMPDIR, kShortCapacity, line);
  ApplyTextSetting("TMPNAME", Settings.TMPNAME, kShortCapacity, line);
  ApplyTextSetting("FBBSTMPNAME", Settings.FBBSTMPNAME, kShortCapacity, line);
  ApplyNumberSetting("MAXDESCLEN", Settings.MAXDESCLEN, line);
  ApplyNumberSetting("DESCPOS", Settings.DESCPOS, line);
  ApplyNumberSetting("JOBS", Settings.JOBS, line);
  ShortString key = UpperCase866(FirstWord(line));
  if (key == Str("SELFLOG")) {
    // the rest of the line, literally; the bare key names a file SELFLOG
    Settings.SELFLOG = AfterFirstWord(line);
    OpenLog(Log, Settings.SELFLOG);
  } else if (key == Str("ARCHIVER")) {
    AddArchiverEntry(Archivers, line);
  } else if (key == Str("DEARCHIVER")) {
    AddArchiverEntry(Dearchivers, line);
  } else if (key == Str("SKIPLINE")) {
    AddPattern(SkipLines, line);
  } else if (key == Str("SKIPFILE")) {
    AddPattern(SkipFiles, line);
  }
}

// Whether the configuration can be read; otherwise the run goes on with the
// defaults, and says why unless there simply is no configuration.
static ResultCode OpenConfiguration() {
  ShortString first, second;
  if (kCaseSensitiveNames && CaseTwins(Settings.ConfigFileName, first, second)) {
    LogError(Log, Str("Files ") + first + Str(" and ") + second +
                      Str(" differ only in letter case, configuration not read.."));
    return kErrAccessDenied;
  }
  AssignText(Config, Settings.ConfigFileName);
  ResetText(Config);
  ResultCode opened = TakeFailure();
  if (kRunsMeet && opened != 0 && opened != kErrFileNotFound && opened != kErrPathNotFound)
    LogError(Log, ResultMessage(opened, Settings.ConfigFileName) + Str(", configuration not read.."));
  return opened;
}

ResultCode ReadConfiguration() {
  ResultCode opened = OpenConfiguration();
  if (opened != 0) return opened;
  // Sections run only when no directory was named on the command line.
  bool sections = Length(CommandLineDirectory) == 0;
  while (!ConfigEnded()) {
    ShortString line = NextConfigLine();
    if (sections && UpperCase866(line) == Str("[BBS2DIZ]")) line = RunSection(line, true);
    // also sees the line that ended a BBS2DIZ body
    if (sections && UpperCase866(line) == Str("[DIZ2BBS]")) line = RunSection(line, false);
    ApplyKeyLine(line);
  }
  CloseText(Config);
  TakeFailure();  // a file read to its end: nothing is lost if its close fails
  return 0;
}
