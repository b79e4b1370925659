// keys.cc — the table of configuration keys and the one rule by which a line is a key's.
#include "config/keys.h"

#include "text/toolkit.h"

const KeyDefinition kKeys[] = {
    {"FILESBBS", kTextKey, &SettingsRecord::FILESBBS, 0, "files.bbs", 0, 0, 0},
    {"DESCNOFOUND", kTextKey, &SettingsRecord::DESCNOFOUND, 0, "", 0, 0, 0},
    {"DIZNAME", kTextKey, &SettingsRecord::DIZNAME, 0, "file_id.diz", 0, 0, 0},
    {"TMPDIR", kTextKey, &SettingsRecord::TMPDIR, 0, "", 0, 0, 0},
    {"TMPNAME", kTextKey, &SettingsRecord::TMPNAME, 0, "file_id.diz", 0, 0, 0},
    {"FBBSTMPNAME", kTextKey, &SettingsRecord::FBBSTMPNAME, 0, "falles.bbs", 0, 0, 0},
    {"MAXDESCLEN", kNumberKey, 0, &SettingsRecord::MAXDESCLEN, 0, 240, 0, 0},
    {"DESCPOS", kNumberKey, 0, &SettingsRecord::DESCPOS, 0, 14, 0, 0},
    {"JOBS", kNumberKey, 0, &SettingsRecord::JOBS, 0, 1, 0, 0},
    {"MAXDESCLINES", kNumberKey, 0, &SettingsRecord::MAXDESCLINES, 0, 100, 0, 0},
    {"MAXEXTRACT", kNumberKey, 0, &SettingsRecord::MAXEXTRACT, 0, 262144, 0, 0},
    {"TIMELIMIT", kNumberKey, 0, &SettingsRecord::TIMELIMIT, 0, 600, 0, 0},
    {"SELFLOG", kLogKey, &SettingsRecord::SELFLOG, 0, "kelmoor.log", 0, 0, 0},
    {"ARCHIVER", kArchiverKey, 0, 0, 0, 0, &Configuration::archivers, 0},
    {"DEARCHIVER", kArchiverKey, 0, 0, 0, 0, &Configuration::dearchivers, 0},
    {"SKIPLINE", kPatternKey, 0, 0, 0, 0, 0, &Configuration::skipLines},
    {"SKIPFILE", kPatternKey, 0, 0, 0, 0, 0, &Configuration::skipFiles},
};
const int kKeyCount = sizeof kKeys / sizeof kKeys[0];

// The first word is taken once and looked up by name; as no two keys share a name,
// the word names one key at most.
const KeyDefinition* KeyOf(const ShortString& line) {
  ShortString text = WithoutLeadingBlanks(line);
  ShortString word = UpperCase866(FirstWord(text));
  bool valueFollows = PosChar(' ', text) > 0;
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyDefinition& key = kKeys[i];
    if (word == Str(key.name))
      return valueFollows || (key.kind != kTextKey && key.kind != kNumberKey) ? &key : 0;
  }
  return 0;
}
