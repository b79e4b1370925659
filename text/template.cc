// template.cc — parameter templates: macros, width fields, and the arguments they give.
#include "text/template.h"

#include "text/toolkit.h"

// ---- the marks of inserted characters ----------------------------------------

static bool Marked(const unsigned char* marks, int pos) { return (marks[(pos - 1) >> 3] >> ((pos - 1) & 7)) & 1; }

static void SetMark(unsigned char* marks, int pos, bool on) {
  unsigned char bit = static_cast<unsigned char>(1u << ((pos - 1) & 7));
  if (on) marks[(pos - 1) >> 3] |= bit;
  else marks[(pos - 1) >> 3] &= static_cast<unsigned char>(~bit);
}

static bool Inserted(const Expansion& e, int pos) { return Marked(e.inserted, pos); }
static bool Literal(const Expansion& e, int pos) { return Marked(e.literal, pos); }

static void Clear(Expansion& e) {
  e.text.len = 0;
  e.cut = false;
  for (int i = 0; i < 32; i++) e.inserted[i] = e.literal[i] = 0;
}

static bool PutChar(Expansion& dst, char c, bool inserted, bool literal) {
  if (dst.text.len == kShortCapacity) {
    dst.cut = true;
    return false;
  }
  AppendChar(dst.text, c);
  SetMark(dst.inserted, dst.text.len, inserted);
  SetMark(dst.literal, dst.text.len, literal);
  return true;
}

// Appends count characters of src from position from, marks and all;
// whatever passes the capacity is cut.
static void AppendPart(Expansion& dst, const Expansion& src, int from, int count) {
  for (int i = 0; i < count; i++)
    if (!PutChar(dst, At(src.text, from + i), Inserted(src, from + i), Literal(src, from + i))) return;
}

static void AppendInserted(Expansion& dst, const ShortString& value, bool literal) {
  for (int i = 1; i <= value.len; i++)
    if (!PutChar(dst, At(value, i), true, literal)) return;
}

// Blanks that a field pads with: inserted, so never searched, but blanks of the
// parameter line, so they separate.
static void AppendPadding(Expansion& dst, int count) {
  for (int i = 0; i < count; i++)
    if (!PutChar(dst, ' ', true, false)) return;
}

// Puts value, marked as inserted and behind front padding blanks with back ones
// after it, in place of the characters from p up to (not including) after;
// whatever passes 255 characters is cut.
static void Splice(Expansion& e, int p, int after, const ShortString& value, bool literal,
                   int front = 0, int back = 0) {
  Expansion joined;
  Clear(joined);
  joined.cut = e.cut;
  AppendPart(joined, e, 1, p - 1);
  AppendPadding(joined, front);
  AppendInserted(joined, value, literal);
  AppendPadding(joined, back);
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

// "@Space" and "\n" stand for template text; the step's value is literal.
void ExpandTemplate(Expansion& e, const ShortString& value, const ShortString& macro) {
  ReplaceMacro(e, CharStr(' '), Str("@Space"), false);
  ShortString lineBreak = CharStr('\n');
  AppendChar(lineBreak, '\r');
  ReplaceMacro(e, lineBreak, Str("\\n"), false);
  if (macro.len > 0) ReplaceMacro(e, value, macro, true);
}

// Every replacement takes template characters away and puts in only marked
// ones, so the search from the start ends however the value reads.
void ReplaceMacro(Expansion& e, const ShortString& value, const ShortString& macro, bool literal) {
  ShortString upperMacro = UpperCase866(macro);
  if (upperMacro.len == 0) return;
  for (;;) {
    int p = FindMacro(e, upperMacro);
    if (p == 0) return;
    int after = p + upperMacro.len;
    if (after <= e.text.len && At(e.text, after) == '(' && !Inserted(e, after)) {
      Splice(e, p, after, Str(""), literal);
      FormatField(e, p, value, literal);
    } else {
      Splice(e, p, after, value, literal);
    }
  }
}

// The field runs from the "(" at p to the first ")" of the template
// (not one inside an inserted value); macro, parentheses and field
// give way to the padded value. The padding blanks are blanks of the
// parameter line: they separate, as the template's own do.
void FormatField(Expansion& e, int p, const ShortString& value, bool literal) {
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

  // Centred, the first blank goes behind, so an odd one more stands there.
  int blanks = fieldWidth > value.len ? fieldWidth - value.len : 0;
  int front = align == 'L' ? 0 : align == 'C' ? blanks / 2 : blanks;
  Splice(e, p, after, value, literal, front, blanks - front);
}

// ---- the arguments -------------------------------------------------------------

// Template text splits as a Windows C runtime splits a command line: blanks
// and tabs separate, double quotes group; before a quote 2n backslashes give
// n and the quote groups, 2n+1 give n and a literal quote; inside quotes ""
// gives a literal quote. Literal characters (an inserted value) are never
// separators, quotes nor escapes.
void ExpansionArguments(const Expansion& e, ArgumentList& arguments) {
  ClearArguments(arguments);
  const int n = e.text.len;
  auto templateChar = [&e, n](int i, char c) { return i <= n && !Literal(e, i) && At(e.text, i) == c; };
  int i = 1;
  for (;;) {
    while (templateChar(i, ' ') || templateChar(i, '\t')) i++;
    if (i > n || !StartArgument(arguments)) return;
    bool quoted = false;
    while (i <= n) {
      char c = At(e.text, i);
      if (Literal(e, i)) {
        AppendToArgument(arguments, c);
        i++;
      } else if (c == '\\') {
        int slashes = 0;
        while (templateChar(i, '\\')) slashes++, i++;
        bool beforeQuote = templateChar(i, '"');
        for (int k = 0; k < (beforeQuote ? slashes / 2 : slashes); k++) AppendToArgument(arguments, '\\');
        if (beforeQuote && slashes % 2 == 1) {
          AppendToArgument(arguments, '"');
          i++;
        }
      } else if (c == '"') {
        if (quoted && templateChar(i + 1, '"')) {
          AppendToArgument(arguments, '"');
          i += 2;
        } else {
          quoted = !quoted;
          i++;
        }
      } else if (!quoted && (c == ' ' || c == '\t')) {
        break;
      } else {
        AppendToArgument(arguments, c);
        i++;
      }
    }
  }
}
