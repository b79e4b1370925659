// reader.cc — reads kelmoor.cfg: key lines take effect at once, section lines run passes.
#include "bbs2diz/bbs2diz.h"
#include "config/keys.h"
#include "config/settings.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "driver/driver.h"
#include "log/log.h"
#include "text/message.h"
#include "text/toolkit.h"

static TextFile Config{};  // static: keeps the DOS stack small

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
    if (Config.cut) {  // cut, it would name another directory
      LogError(Log, Str("Path too long, directory left alone: ") + line);
      continue;
    }
    if (bbs2diz)
      Bbs2DizPass(line);
    else
      Diz2BbsPass(line);
  }
  return line;
}

// An archiver line that was cut, or whose field does not fit, would run a cut
// program or template: it is ignored with an error line.
static void AddArchiverLine(ArchiverTable& table, const ShortString& line, bool cut) {
  if (cut)
    LogError(Log, Str("Line longer than 255 characters, ignored: ") + line);
  else if (!AddArchiverEntry(table, line))
    LogError(Log, Str("Field longer than 80 characters, line ignored: ") + line);
}

static void ApplyKeyLine(const ShortString& line, bool cut) {
  const KeyDefinition* key = KeyOf(line);
  if (!key) return;  // no key: a comment, or a line the program does not know
  switch (key->kind) {
    case kTextKey: *key->text = LineValue(WithoutLeadingBlanks(line), kShortCapacity); break;
    case kNumberKey: *key->number = TextToInt32(LineValue(WithoutLeadingBlanks(line), kShortCapacity)); break;
    case kLogKey:  // the rest of the line, literally; the bare key names a file SELFLOG
      *key->text = AfterFirstWord(line);
      OpenLog(Log, *key->text);
      break;
    case kArchiverKey: AddArchiverLine(*key->table, line, cut); break;
    case kPatternKey: AddPattern(*key->list, line); break;
  }
}

// Whether the configuration can be read; otherwise the run goes on with the
// defaults, and says why unless there simply is no configuration.
static ResultCode OpenConfiguration() {
  ShortString first, second;
  if (kCaseSensitiveNames && CaseTwins(Settings.ConfigFileName, first, second)) {
    if (!IsLogOpen(Log)) OpenLog(Log, Settings.SELFLOG);  // the error line goes into the log
    LogError(Log, Str("Files ") + first + Str(" and ") + second +
                      Str(" differ only in letter case, configuration not read.."));
    return kErrAccessDenied;
  }
  AssignText(Config, Settings.ConfigFileName);
  ResultCode opened = OpenTextForReading(Config);
  if (kRunsMeet && opened != 0 && opened != kErrFileNotFound && opened != kErrPathNotFound) {
    // A file that is there but cannot be read is told in the log, by its name.
    if (!IsLogOpen(Log)) OpenLog(Log, Settings.SELFLOG);  // the error line goes into the log
    ShortString message = ResultMessage(opened, Settings.ConfigFileName);
    if (Pos(Settings.ConfigFileName, message) == 0)
      message = message + Str(" (") + Settings.ConfigFileName + Str(")");
    LogError(Log, message + Str(", configuration not read.."));
  }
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
    ApplyKeyLine(line, Config.cut);
  }
  CloseText(Config);
  TakeFailure();  // a file read to its end: nothing is lost if its close fails
  return 0;
}
