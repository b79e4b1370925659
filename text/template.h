// template.h — expansion of the parameter templates of archiver entries.
#ifndef KELMOOR_TEXT_TEMPLATE_H
#define KELMOOR_TEXT_TEMPLATE_H

#include "text/arguments.h"
#include "text/shortstr.h"

// A template being expanded. inserted marks (one bit per position) the
// characters that a replacement put in: they are never searched again, so
// an archive path or a setting can hold any text and expansion always ends.
// literal marks those of a value (not its field's blanks, which separate as
// the template's own do): they stay inside one argument, whatever they are.
struct Expansion {
  ShortString text;
  unsigned char inserted[32];
  unsigned char literal[32];
  bool cut;  // something was cut off at 255 characters
};

Expansion StartExpansion(const ShortString& templateText);
ShortString ExpandTemplate(const ShortString& templateText, const ShortString& value,
                           const ShortString& macro);   // a single step on a fresh template
void ExpandTemplate(Expansion& e, const ShortString& value, const ShortString& macro);
void ReplaceMacro(Expansion& e, const ShortString& value, const ShortString& macro,
                  bool literal = true);
void FormatField(Expansion& e, int p, const ShortString& value,  // p: position of "("
                 bool literal = true);

// The arguments of an expansion: its template text split by the rules of
// a Windows command line, its literal characters kept whole inside them.
void ExpansionArguments(const Expansion& e, ArgumentList& arguments);

#endif
