// keys.h — the configuration keys: one table of name, kind, field and default.
#ifndef KELMOOR_CONFIG_KEYS_H
#define KELMOOR_CONFIG_KEYS_H

#include "config/tables.h"
#include "platform/platform.h"

enum KeyKind {
  kTextKey,      // a text setting: the line's value (LineValue)
  kNumberKey,    // a number setting: the line's value as a number
  kLogKey,       // SELFLOG: the rest of the line, literally, and the log opens at once
  kArchiverKey,  // an entry of an archiver table
  kPatternKey    // a pattern of a pattern list
};

// The fields are members of the configuration a line is read into.
struct KeyDefinition {
  const char* name;                       // upper case, as written in kelmoor.cfg
  KeyKind kind;
  ShortString SettingsRecord::*text;      // kTextKey, kLogKey: the setting
  int32_t SettingsRecord::*number;        // kNumberKey: the setting
  const char* textDefault;                // kTextKey, kLogKey
  int32_t numberDefault;                  // kNumberKey
  ArchiverTable Configuration::*table;    // kArchiverKey
  PatternList Configuration::*list;       // kPatternKey
};

// The keys, each name once.
extern const KeyDefinition kKeys[];
extern const int kKeyCount;

// The key a line is, or 0, by the one matching rule: the line's first word (after its
// leading blanks), upper-cased, is the key; a setting's key must be followed by a blank,
// so a text or number key alone on its line is no key line (SELFLOG and the table keys
// alone still are).
const KeyDefinition* KeyOf(const ShortString& line);

#endif
