// settings.cc — the defaults of the settings and the line operations of configuration lines.
#include "config/settings.h"

#include "config/keys.h"
#include "text/toolkit.h"

void DefaultSettings(SettingsRecord& settings) {
  settings.ConfigFileName = Str("kelmoor.cfg");
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyDefinition& key = kKeys[i];
    if (key.text) settings.*key.text = Str(key.textDefault);
    if (key.number) settings.*key.number = key.numberDefault;
  }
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

void ApplyTextSetting(ShortString& setting, int capacity, const ShortString& line) {
  setting = LineValue(WithoutLeadingBlanks(line), capacity);
}

void ApplyNumberSetting(int32_t& setting, const ShortString& line) {
  setting = TextToInt32(LineValue(WithoutLeadingBlanks(line), kShortCapacity));
}

// Comment lines of a section body begin with ";", "#" or two backslashes.
bool IsContentLine(const ShortString& line) {
  if (Length(line) == 0) return true;
  if (At(line, 1) == ';' || At(line, 1) == '#') return false;
  if (Length(line) >= 2 && At(line, 1) == '\\' && At(line, 2) == '\\') return false;
  return true;
}
