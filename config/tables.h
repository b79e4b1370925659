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

// Whether entry serves the archive: its extension equals, without regard to
// letter case, ExtensionOf(NameOnly(path)).
bool EntryFits(const ArchiverEntry& entry, const ShortString& path);

// Starts entry's program with the arguments of its template for path and waits
// for its end, or with a tag of 0 or more leaves it running as that child
// (StartProgram). False when it was not started; failure then holds the words
// for why (arguments that would have to be cut are never started).
bool StartArchiver(const ArchiverEntry& entry, const ShortString& path, ShortString& failure,
                   int tag = -1);

// The five steps of one program start: "@File" (path), "@FDiz", "@fBBS",
// "@tmpDir" (the pass's scratch directory), "@tmpName" with the current
// settings. A path that begins with "-" goes in as ".\-NAME", so it is never
// taken for an option. cut is set when something did not fit in 255 characters.
Expansion ExpandArchiverTemplate(const ShortString& templateText, const ShortString& path);

// The arguments of one program start. False when the expansion was cut: it
// would name other files, so such a program must not be started.
bool ArchiverArguments(const ShortString& templateText, const ShortString& path, ArgumentList& arguments);

#endif
