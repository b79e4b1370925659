// entry.cc — how a description list line names a file, the text it gives it, the note
// on a description cut, the names no list line can hold, and the archiver entries that fit a file.
#include "area/area.h"

#include "text/toolkit.h"

// Only an entry line names a file: a line that begins with a blank is a continuation
// line in every list reader, whatever its first word. The name must stand whole at the
// start of the line and be followed by a blank or the end of the line, so a long name
// with blanks is found as well, listed once and never appended again by later passes.
bool NamesFile(const ShortString& line, const ShortString& name) {
  if (Length(name) == 0 || Length(line) < Length(name)) return false;
  if (Length(line) > Length(name) && At(line, Length(name) + 1) != ' ') return false;
  return SameText(Copy(line, 1, Length(name)), name);
}

// The description on an entry line: what follows the name and its blanks. A line
// that holds nothing but the name gives the name as the line spells it.
ShortString EntryText(const ShortString& line, const ShortString& name) {
  if (Length(line) == Length(name)) return line;
  ShortString rest = Copy(line, Length(name) + 1, kShortCapacity);
  TrimLeadingBlanks(rest);
  return rest;
}

ShortString CutNote(const char* what, int32_t count, const char* unit) {
  return Str(", ") + Str(what) + Str(" cut at ") + NumberText(static_cast<unsigned>(count)) + Str(" ") +
         Str(unit) + (count == 1 ? Str("") : Str("s"));
}

// A name with a line end (or the end-of-file character) would split or end its entry,
// and one that begins with a blank would make it a continuation line: such a file
// would get a new entry on every pass. The archivers expand "*", "?" and "[" in the
// names they are given, so they would work on other archives than the one named.
bool NameCanBeListed(const ShortString& name, ShortString& trouble) {
  bool lineEnd = false, wildcard = false;
  for (int i = 1; i <= Length(name); ++i) {
    char c = At(name, i);
    if (c == '\r' || c == '\n' || c == kEndOfText) lineEnd = true;
    if (c == '*' || c == '?' || c == '[') wildcard = true;
  }
  if (lineEnd || (Length(name) > 0 && At(name, 1) == ' '))
    trouble = Str("Name can't stand in a list line, file left alone: ");
  else if (wildcard)
    trouble = Str("Name holds a wildcard, file left alone: ");
  else
    return true;
  return false;
}

ShortString DirectoryName(const ShortString& prefix) { return Length(prefix) > 0 ? prefix : Str("."); }

// The path as a log line can show it: control characters become "?".
ShortString PrintablePath(const ShortString& path) {
  ShortString shown = path;
  for (int i = 0; i < Length(shown); ++i)
    if (static_cast<unsigned char>(shown.ch[i]) < 32) shown.ch[i] = '?';
  return shown;
}

bool EntryFits(const ArchiverEntry& entry, const ShortString& path) {
  return UpperCase866(From80(entry.extension)) == UpperCase866(ExtensionOf(NameOnly(path)));
}

const ArchiverEntry* NextFitting(const ArchiverTable& table, const ShortString& path, KInt& next) {
  while (next < table.count) {
    const ArchiverEntry* entry = table.entry[next++];
    if (EntryFits(*entry, path)) return entry;
  }
  return 0;
}
