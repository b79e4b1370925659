// update.cc — an archive's entry from its directory's description list, written as the
// description file and added to the archive by the archivers.
#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "files/lines.h"
#include "files/message.h"
#include "log/log.h"
#include "log/status.h"
#include "text/template.h"
#include "text/toolkit.h"
#include "text/wording.h"

// Turns an archive's entry in the description list into lines held in memory, then into a text
// file that the fitting archivers add to the archive. StartUpdate comes first, CollectDescription
// fills the store, and WriteDescriptionFile writes it out and empties it. The one-at-a-time pass
// goes through UpdateArchiveDescription, while side-by-side jobs call these steps themselves and
// start their own archivers.
enum { kLineBlock = 256 };

// The lines a description holds at most: MAXDESCLINES (its whole 32-bit value on every
// build), and never more than the store's capacity.
static int32_t MostLines(const SettingsRecord& settings) {
  int32_t most = settings.MAXDESCLINES;
  return most > 0 && most < kDescriptionCapacity ? most : static_cast<int32_t>(kDescriptionCapacity);
}

// Adds text to the store, its bracket prefix stripped; false when the store holds the
// most lines already: the description is then cut there.
static bool AddLine(ArchiveUpdate& update, const ShortString& text, int32_t most) {
  DescriptionLines& lines = update.lines;
  if (lines.count >= most) {
    update.cutAt = most;
    return false;
  }
  ShortString* line = static_cast<ShortString*>(GetBlock(kLineBlock));
  *line = text;
  StripBracketPrefix(*line);
  lines.line[lines.count] = line;
  ++lines.count;
  return true;
}

static void EmptyLines(DescriptionLines& lines) {
  for (KInt i = 0; i < lines.count; ++i) FreeBlock(lines.line[i], kLineBlock);
  lines.count = 0;
}

static bool ListAtEnd(ArchiveUpdate& update) {
  bool end = AtEnd(update.list);
  CheckFailure();
  return end;
}

// Blanks before the bracket go with it, those behind it stay: "  [12] Game" closes at position 6
// and becomes " Game". Without a closing bracket, or with other text in front, nothing changes.
void StripBracketPrefix(ShortString& text) {
  ShortString rest = WithoutLeadingBlanks(text);
  if (Length(rest) == 0 || At(rest, 1) != '[') return;
  int close = PosChar(']', text);
  if (close == 0) return;
  Delete(text, 1, close);
}

// The entry line of name read from the list's start into the current line; false
// when the list has none.
static bool FindEntryFromStart(ArchiveUpdate& update, const ShortString& name, ListLookup& lookup) {
  for (;;) {
    if (ListAtEnd(update)) return false;
    update.currentLine = NextNonEmptyLine(update.list);
    lookup.linesRead++;
    if (NamesFile(update.currentLine, name)) return true;
  }
}

void CollectDescription(Run& run, ArchiveUpdate& update, ListLookup& lookup) {
  OpenList(lookup, update.list);
  ShortString name = NameOnly(update.archivePath);
  int found = kIndexBlocks != 0 ? LookUpEntry(lookup, update.list, name, update.currentLine) : kReadFromStart;
  if (found == kReadFromStart) found = FindEntryFromStart(update, name, lookup) ? kEntryFound : kNoEntry;
  if (found == kNoEntry) {  // the store stays empty
    CloseText(update.list);
    CheckFailure();
    return;
  }

  const int32_t most = MostLines(run.settings);
  ShortString first = EntryText(update.currentLine, name);
  if (!MatchesPattern(run.skipLines, first)) AddLine(update, first, most);

  // Continuation lines begin with a blank; the description starts in column DESCPOS.
  // The first line beyond the most ends the reading.
  int32_t column = run.settings.DESCPOS;
  while (!ListAtEnd(update)) {
    update.currentLine = ReadLine(update.list);
    CheckFailure();
    lookup.linesRead++;
    const ShortString& current = update.currentLine;
    if (Length(current) == 0 || At(current, 1) != ' ') break;
    if (MatchesPattern(run.skipLines, current)) continue;
    ShortString text = current;
    if (column > Length(current)) text.len = 0;
    else if (column > 0) text = Copy(current, static_cast<int>(column), kShortCapacity);
    if (!AddLine(update, text, most)) break;
  }
  CloseText(update.list);
  CheckFailure();
}

void WriteDescriptionFile(Run& run, ArchiveUpdate& update, const ShortString& name) {
  TextFile diz;
  AssignText(diz, name);
  CheckResult(CreateEmptyText(diz));
  // This is also the case when the skip patterns dropped every line of the entry.
  if (update.lines.count == 0) {
    WriteText(diz, run.settings.DESCNOFOUND);
    WriteLineEnd(diz);
    CheckFailure();
  }
  for (KInt i = 0; i < update.lines.count; ++i) {
    WriteText(diz, *update.lines.line[i]);
    WriteLineEnd(diz);
    CheckFailure();
  }
  CloseText(diz);
  CheckFailure();
  EmptyLines(update.lines);
}

void StartUpdate(ArchiveUpdate& update, const ShortString& archivePath) {
  update.archivePath = archivePath;
  update.currentLine.len = 0;
  update.lines.count = 0;
  update.cutAt = 0;
}
