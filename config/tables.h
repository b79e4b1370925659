// tables.h — archiver tables and pattern lists filled from the configuration.
#ifndef KELMOOR_CONFIG_TABLES_H
#define KELMOOR_CONFIG_TABLES_H

#include "platform/platform.h"
#include "text/template.h"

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

extern ArchiverTable Archivers;    // ARCHIVER lines
extern ArchiverTable Dearchivers;  // DEARCHIVER lines
extern PatternList SkipLines;      // SKIPLINE lines
extern PatternList SkipFiles;      // SKIPFILE lines

void ClearTables();  // empty all four (the tables start empty; tests reuse them)

// False (and nothing added) when a field of the line does not fit in its 80
// characters: cut, a program or template would run as another.
bool AddArchiverEntry(ArchiverTable& table, const ShortString& line);
void AddPattern(PatternList& list, const ShortString& line);
bool MatchesPattern(const PatternList& list, const ShortString& text);

#endif
