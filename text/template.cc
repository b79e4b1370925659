// template.cc — parameter templates: macros, width fields, quoting.
#include "text/template.h"

#include "config/settings.h"
#include "text/toolkit.h"

// ---- the marks of inserted characters ----------------------------------------

static bool Inserted(const Expansion& e, int pos) {
  return (e.inserted[(pos - 1) >> 3] >> ((pos - 1) & 7)) & 1;
}

static void Mark(Expansion& e, int pos, bool inserted) {
  unsigned char bit = static_cast<unsigned char>(1u << ((pos - 1) & 7));
  if (inserted) e.inserted[(pos - 1) >> 3] |= bit;
  else e.inserted[(pos - 1) >> 3] &= static_cast<unsigned char>(~bit);
}

static void Clear(Expansion& e) {
  e.text.len = 0;
  e.cut = false;
  for (int i = 0; i < 32; i++) e.inserted[i] = 0;
}

// Appends count characters of src from position from, marks and all;
// whatever passes the capacity is cut.
static void AppendPart(Expansion& dst, const Expansion& src, int from, int count) {
  for (int i = 0; i < count; i++) {
    if (dst.text.len == kShortCapacity) { dst.cut = true; return; }
    AppendChar(dst.text, At(src.text, from + i));
    Mark(dst, dst.text.len, Inserted(src, from + i));
  }
}

static void AppendInserted(Expansion& dst, const ShortString& value) {
  for (int i = 1; i <= value.len; i++) {
    if (dst.text.len == kShortCapacity) { dst.cut = true; return; }
    AppendChar(dst.text, At(value, i));
    Mark(dst, dst.text.len, true);
  }
}

// Puts value, marked as inserted, in place of the characters from p up to
// (not including) after; whatever passes 255 characters is cut.
static void Splice(Expansion& e, int p, int after, const ShortString& value) {
  Expansion joined;
  Clear(joined);
  joined.cut = e.cut;
  AppendPart(joined, e, 1, p - 1);
  AppendInserted(joined, value);
  AppendPart(joined, e, after, e.text.len - after + 1);
  e = joined;
}

// First position where the (upper-cased) macro stands in template characters
// only; 0 when nowhere.
static int FindMacro(const Expansion& e, const ShortString& upperMacro) {
  for (int p = 1; p + upperMacro.len - 1 <= e.text.len; p++) {
    int i = 0;
    while (i < upperMacro.len && !Inserted(e, p + i) &&
           UpperCase866Char(static_cast<unsigned char>(At(e.text, p + i))) ==
               static_cast<unsigned char>(At(upperMacro, i + 1)))
      i++;
    if (i == upperMacro.len) return p;
  }
  return 0;
}

// ---- expansion ---------------------------------------------------------------

Expansion StartExpansion(const ShortString& templateText) {
  Expansion e;
  Clear(e);
  e.text = templateText;
  return e;
}

ShortString ExpandTemplate(const ShortString& templateText, const ShortString& value,
                           const ShortString& macro) {
  Expansion e = StartExpansion(templateText);
  ExpandTemplate(e, value, macro);
  return e.text;
}

void ExpandTemplate(Expansion& e, const ShortString& value, const ShortString& macro) {
  ReplaceMacro(e, CharStr(' '), Str("@Space"));
  ShortString lineBreak = CharStr('\n');
  AppendChar(lineBreak, '\r');
  ReplaceMacro(e, lineBreak, Str("\\n"));
  if (macro.len > 0) ReplaceMacro(e, value, macro);
}

// Every replacement takes template characters away and puts in only marked
// ones, so the search from the start ends however the value reads.
void ReplaceMacro(Expansion& e, const ShortString& value, const ShortString& macro) {
  ShortString upperMacro = UpperCase866(macro);
  if (upperMacro.len == 0) return;
  for (;;) {
    int p = FindMacro(e, upperMacro);
    if (p == 0) return;
    int after = p + upperMacro.len;
    if (after <= e.text.len && At(e.text, after) == '(' && !Inserted(e, after)) {
      Splice(e, p, after, Str(""));
      FormatField(e, p, value);
    } else {
      Splice(e, p, after, value);
    }
  }
}

// The field runs from the "(" at p to the first ")" of the template
// (not one inside an inserted value); macro, parentheses and field
// give way to the padded value.
void FormatField(Expansion& e, int p, const ShortString& value) {
  int close = 0;
  for (int q = p + 1; q <= e.text.len && close == 0; q++)
    if (At(e.text, q) == ')' && !Inserted(e, q)) close = q;
  ShortString field = close > 0 ? Copy(e.text, p + 1, close - p - 1) : Str("");
  int after = close > 0 ? close + 1 : p + 1;

  KInt width;
  char align = 'R';
  int comma = PosChar(',', field);
  if (comma > 0) {
    width = TextToInt(FirstWord(Copy(field, 1, comma - 1)));
    ShortString word = FirstWord(Copy(field, comma + 1, field.len));
    if (word.len > 0) {
      char c = At(word, 1);
      align = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
  } else {
    width = TextToInt(field);
  }
  int fieldWidth = static_cast<unsigned char>(width);  // held in 8 bits

  ShortString padded = value;
  bool behind = true;  // centred: the first blank goes behind
  while (padded.len < fieldWidth) {
    if (align == 'L' || (align == 'C' && behind)) AppendChar(padded, ' ');
    else padded = CharStr(' ') + padded;
    behind = !behind;
  }

  Splice(e, p, after, padded);
}

// ---- the parameter line --------------------------------------------------------

// The C runtime's rule: inside quotes, backslashes count only before a quote,
// so those (and the ones before the closing quote) are doubled.
ShortString QuoteArgument(const ShortString& value, bool* cut) {
  if (!kQuoteArguments) return value;
  if (PosChar(' ', value) == 0 && PosChar('\t', value) == 0 && PosChar('"', value) == 0)
    return value;
  ShortString quoted;
  quoted.len = 0;
  int needed = 0;  // the length of the whole quoted value
  int backslashes = 0;  // the run of backslashes just written
  auto put = [&quoted, &needed](char c) { AppendChar(quoted, c); ++needed; };
  put('"');
  for (int i = 1; i <= value.len; i++) {
    char c = At(value, i);
    if (c == '"') {
      for (int k = 0; k < backslashes + 1; k++) put('\\');
      backslashes = 0;
    } else {
      backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    put(c);
  }
  for (int k = 0; k < backslashes; k++) put('\\');
  put('"');
  if (cut && needed > kShortCapacity) *cut = true;
  return quoted;
}

// One step of the parameter line; a value cut by its quoting counts only where
// the template names its macro.
static void Step(Expansion& e, const ShortString& templateText, const ShortString& value,
                 const char* macro, bool& cut) {
  bool valueCut = false;
  ShortString quoted = QuoteArgument(value, &valueCut);
  if (valueCut && Pos(UpperCase866(Str(macro)), UpperCase866(templateText)) > 0) cut = true;
  ExpandTemplate(e, quoted, Str(macro));
}

bool ParameterLine(const ShortString& templateText, const ShortString& path, ShortString& line) {
  bool cut = false;
  ShortString safePath = path;
  if (Length(path) > 0 && At(path, 1) == '-') {
    cut = Length(path) + 2 > kShortCapacity;
    safePath = Str(".") + CharStr(kNameSeparator) + path;
  }
  Expansion e = StartExpansion(templateText);
  Step(e, templateText, safePath, "@File", cut);
  Step(e, templateText, Settings.DIZNAME, "@FDiz", cut);
  Step(e, templateText, Settings.FILESBBS, "@fBBS", cut);
  Step(e, templateText, Settings.TMPDIR, "@tmpDir", cut);
  Step(e, templateText, Settings.TMPNAME, "@tmpName", cut);
  line = e.text;
  return !(cut || e.cut);
}

ShortString ParameterLine(const ShortString& templateText, const ShortString& path) {
  ShortString line;
  ParameterLine(templateText, path, line);
  return line;
}
