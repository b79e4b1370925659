// settings.cc — the global settings and the line operations of configuration lines.
#include "config/settings.h"

#include "jobs/jobs.h"
#include "text/toolkit.h"

SettingsRecord Settings;

const ShortString& ScratchPrefix() { return Settings.Scratch ? *Settings.Scratch : Settings.TMPDIR; }

void DefaultSettings() {
  Settings.ConfigFileName = Str("kelmoor.cfg");
  Settings.SELFLOG = Str("kelmoor.log");
  Settings.FILESBBS = Str("files.bbs");
  Settings.DESCNOFOUND = Str("");
  Settings.DIZNAME = Str("file_id.diz");
  Settings.DESCPOS = 14;
  Settings.MAXDESCLEN = 240;
  Settings.TMPDIR = Str("");
  Settings.TMPNAME = Str("file_id.diz");
  Settings.FBBSTMPNAME = Str("falles.bbs");
  Settings.JOBS = 1;
  Settings.Scratch = 0;
  ForgetJobsNotices();
}

// A quoted value is the text between the first two double quotes wherever
// they stand; otherwise the text after the first word and its blanks.
ShortString LineValue(const ShortString& text, int capacity) {
  ShortString rest = text;
  int quote = PosChar('"', rest);
  if (quote > 0) {
    Delete(rest, 1, quote);
  } else {
    int blank = PosChar(' ', rest);
    if (blank > 0) Delete(rest, 1, blank);
    TrimLeadingBlanks(rest);
  }
  quote = PosChar('"', rest);
  ShortString value = quote > 0 ? Copy(rest, 1, quote - 1) : rest;
  Cut(value, capacity);
  return value;
}

// The line's key word: the text before its first blank, once leading blanks
// are gone; empty when the line holds no blank at all.
static bool KeyMatches(const char* key, const ShortString& line) {
  int blank = PosChar(' ', line);
  if (blank == 0) return false;
  return UpperCase866(Copy(line, 1, blank - 1)) == Str(key);
}

void ApplyTextSetting(const char* key, ShortString& setting, int capacity, const ShortString& line) {
  ShortString text = WithoutLeadingBlanks(line);
  if (KeyMatches(key, text)) setting = LineValue(text, capacity);
}

void ApplyNumberSetting(const char* key, int32_t& setting, const ShortString& line) {
  ShortString text = WithoutLeadingBlanks(line);
  if (KeyMatches(key, text)) setting = TextToInt32(LineValue(text, kShortCapacity));
}

// Comment lines of a section body begin with ";", "#" or two backslashes.
bool IsContentLine(const ShortString& line) {
  if (Length(line) == 0) return true;
  if (At(line, 1) == ';' || At(line, 1) == '#') return false;
  if (Length(line) >= 2 && At(line, 1) == '\\' && At(line, 2) == '\\') return false;
  return true;
}
