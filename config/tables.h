// tables.h — archiver tables and pattern lists filled from the configuration.
#ifndef KELMOOR_CONFIG_TABLES_H
#define KELMOOR_CONFIG_TABLES_H

#include "config/settings.h"
#include "platform/platform.h"

// One ARCHIVER or DEARCHIVER line; a memory block of 243 bytes.
struct ArchiverEntry {
  String80 extension;
  String80 program;
  String80 parameterTemplate;
};

struct ArchiverTable {
  KInt count;                               // entries 1 to count, in line order
  ArchiverEntry* entry[kTableCapacity];     // entry[0] is entry 1
};

struct PatternList {
  KInt count;
  ShortString* pattern[kTableCapacity];     // blocks of 256 bytes
};

// What kelmoor.cfg sets: the settings and the four tables.
struct Configuration {
  SettingsRecord settings;
  ArchiverTable archivers;    // ARCHIVER lines
  ArchiverTable dearchivers;  // DEARCHIVER lines
  PatternList skipLines;      // SKIPLINE lines
  PatternList skipFiles;      // SKIPFILE lines
};

void StartTables(Configuration& config);  // all four empty, as at the start of a run
void ClearTables(Configuration& config);  // the same, their entries given back

// False (and nothing added) when a field of the line does not fit in its 80
// characters: cut, a program or template would run as another.
bool AddArchiverEntry(ArchiverTable& table, const ShortString& line);
void AddPattern(PatternList& list, const ShortString& line);
bool MatchesPattern(const PatternList& list, const ShortString& text);

#endif
