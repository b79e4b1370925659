// tables.cc — the ARCHIVER and DEARCHIVER tables and the SKIPLINE and SKIPFILE lists.
#include "config/tables.h"

#include "config/settings.h"
#include "text/toolkit.h"


static void ClearTable(ArchiverTable& table) {
  for (KInt i = 0; i < table.count; i++) {
    FreeBlock(table.entry[i], sizeof(ArchiverEntry));
    table.entry[i] = nullptr;
  }
  table.count = 0;
}

static void ClearList(PatternList& list) {
  for (KInt i = 0; i < list.count; i++) {
    FreeBlock(list.pattern[i], sizeof(ShortString));
    list.pattern[i] = nullptr;
  }
  list.count = 0;
}

void StartTables(Configuration& config) {
  config.archivers.count = config.dearchivers.count = 0;
  config.skipLines.count = config.skipFiles.count = 0;
}

void ClearTables(Configuration& config) {
  ClearTable(config.archivers);
  ClearTable(config.dearchivers);
  ClearList(config.skipLines);
  ClearList(config.skipFiles);
}

// key program extension "template"; other shapes give what the word
// operations give (a line of one word repeats it in every field).
// A line beyond the table's capacity is ignored.
bool AddArchiverEntry(ArchiverTable& table, const ShortString& line) {
  if (table.count >= kTableCapacity) return true;
  ShortString rest = AfterFirstWord(line);
  ShortString program = FirstWord(rest);
  ShortString extension = FirstWord(AfterFirstWord(rest));
  ShortString parameterTemplate = LineValue(rest, kShortCapacity);
  if (Length(program) > kFieldCapacity || Length(extension) > kFieldCapacity ||
      Length(parameterTemplate) > kFieldCapacity)
    return false;
  ArchiverEntry* entry = static_cast<ArchiverEntry*>(GetBlock(sizeof(ArchiverEntry)));
  entry->program = To80(program);
  entry->extension = To80(extension);
  entry->parameterTemplate = To80(parameterTemplate);
  table.entry[table.count] = entry;
  table.count++;
  return true;
}

void AddPattern(PatternList& list, const ShortString& line) {
  if (list.count >= kTableCapacity) return;
  ShortString* pattern = static_cast<ShortString*>(GetBlock(sizeof(ShortString)));
  *pattern = LineValue(WithoutLeadingBlanks(line), kShortCapacity);
  list.pattern[list.count] = pattern;
  list.count++;
}

// Whole texts only, without regard to letter case; the text's leading
// blanks do not count, the pattern's do.
bool MatchesPattern(const PatternList& list, const ShortString& text) {
  if (list.count == 0) return false;
  ShortString wanted = UpperCase866(WithoutLeadingBlanks(text));
  for (KInt i = 0; i < list.count; i++)
    if (UpperCase866(*list.pattern[i]) == wanted) return true;
  return false;
}
