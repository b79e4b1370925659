// tables.cc — the ARCHIVER and DEARCHIVER tables and the SKIPLINE and SKIPFILE lists.
#include "config/tables.h"

#include "config/settings.h"
#include "log/log.h"
#include "text/message.h"
#include "text/template.h"
#include "text/toolkit.h"

ArchiverTable Archivers;
ArchiverTable Dearchivers;
PatternList SkipLines;
PatternList SkipFiles;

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

void ClearTables() {
  ClearTable(Archivers);
  ClearTable(Dearchivers);
  ClearList(SkipLines);
  ClearList(SkipFiles);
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

bool EntryFits(const ArchiverEntry& entry, const ShortString& path) {
  return UpperCase866(From80(entry.extension)) == UpperCase866(ExtensionOf(NameOnly(path)));
}

bool StartArchiver(const ArchiverEntry& entry, const ShortString& path, ShortString& failure,
                   int tag) {
  ShortString program = From80(entry.program);
  ArgumentList arguments;
  bool fits = ArchiverArguments(From80(entry.parameterTemplate), path, arguments);
  if (fits) {
    EndRunIfStopped(Log);  // no program starts after a stop was asked for
    WriteOutLog(Log);
  }
  ResultCode code = !fits ? static_cast<ResultCode>(kErrArgumentsTooLong)
                    : tag < 0 ? RunProgram(program, arguments)
                              : StartProgram(program, arguments, tag);
  if (fits && tag < 0) EndRunIfStopped(Log);  // nothing of what it left is taken in
  if (code == 0) return true;
  failure = code == kErrArgumentsTooLong ? Str("Parameters for ") + program + Str(" too long, not started")
                                         : ResultMessage(code, program);
  return false;
}

Expansion ExpandArchiverTemplate(const ShortString& templateText, const ShortString& path) {
  Expansion e = StartExpansion(templateText);
  ShortString safePath = path;
  if (Length(path) > 0 && At(path, 1) == '-') {
    if (Length(path) + 2 > kShortCapacity) e.cut = true;
    safePath = Str(".") + CharStr(kNameSeparator) + path;
  }
  ExpandTemplate(e, safePath, Str("@File"));
  ExpandTemplate(e, Settings.DIZNAME, Str("@FDiz"));
  ExpandTemplate(e, Settings.FILESBBS, Str("@fBBS"));
  ExpandTemplate(e, ScratchPrefix(), Str("@tmpDir"));
  ExpandTemplate(e, Settings.TMPNAME, Str("@tmpName"));
  return e;
}

bool ArchiverArguments(const ShortString& templateText, const ShortString& path, ArgumentList& arguments) {
  Expansion e = ExpandArchiverTemplate(templateText, path);
  ExpansionArguments(e, arguments);
  return !e.cut;
}
