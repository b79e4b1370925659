// entry.cc — how a description list line names a file, and the text it gives it.
#include "diz2bbs/diz2bbs.h"
#include "text/toolkit.h"

// The name must stand whole at the start of the line (after its blanks) and be
// followed by a blank or the end of the line. For a name without blanks this is
// the line's first word; a long name with blanks is found as well, so it is
// listed once and never appended again by later passes.
bool NamesFile(const ShortString& line, const ShortString& name) {
  if (Length(name) == 0) return false;
  ShortString text = WithoutLeadingBlanks(line);
  if (Length(text) < Length(name)) return false;
  if (Length(text) > Length(name) && At(text, Length(name) + 1) != ' ') return false;
  return SameText(Copy(text, 1, Length(name)), name);
}

// The description on an entry line: what follows the name and its blanks. A line
// that holds nothing but the name gives the name as the line spells it.
ShortString EntryText(const ShortString& line, const ShortString& name) {
  ShortString text = WithoutLeadingBlanks(line);
  if (Length(text) == Length(name)) return text;
  ShortString rest = Copy(text, Length(name) + 1, kShortCapacity);
  TrimLeadingBlanks(rest);
  return rest;
}
