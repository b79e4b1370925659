// settings.h — the settings of a run and the line operations of configuration lines.
#ifndef KELMOOR_CONFIG_SETTINGS_H
#define KELMOOR_CONFIG_SETTINGS_H

#include "platform/platform.h"

struct SettingsRecord {
  ShortString ConfigFileName;  // "kelmoor.cfg", fixed
  ShortString SELFLOG;         // "kelmoor.log"
  ShortString FILESBBS;        // "files.bbs"
  ShortString DESCNOFOUND;     // empty
  ShortString DIZNAME;         // "file_id.diz"
  int32_t DESCPOS;             // 14
  int32_t MAXDESCLEN;          // 240
  ShortString TMPDIR;          // empty: the current directory
  ShortString TMPNAME;         // "file_id.diz"
  ShortString FBBSTMPNAME;     // "falles.bbs"
  int32_t JOBS;                // 1: archivers of a pass run one after another
  int32_t MAXDESCLINES;        // 100: lines of a description taken; 0 or less: all
  int32_t MAXEXTRACT;          // 262144: bytes a dearchiver may write to one file; 0 or less: any
  int32_t TIMELIMIT;           // 600: seconds a program may run; 0 or less: no limit
};

void DefaultSettings(SettingsRecord& settings);  // the built-in defaults

ShortString LineValue(const ShortString& text, int capacity);
// A key line of the setting (KeyOf): the setting takes the line's value, cut to
// capacity, or the number it denotes (0 when it is none).
void ApplyTextSetting(ShortString& setting, int capacity, const ShortString& line);
void ApplyNumberSetting(int32_t& setting, const ShortString& line);
bool IsContentLine(const ShortString& line);

#endif
