// template.h — expansion of the parameter templates of archiver entries.
#ifndef KELMOOR_TEXT_TEMPLATE_H
#define KELMOOR_TEXT_TEMPLATE_H

#include "text/shortstr.h"

// A template being expanded. inserted marks (one bit per position) the
// characters that a replacement put in: they are never searched again, so
// an archive path or a setting can hold any text and expansion always ends.
struct Expansion {
  ShortString text;
  unsigned char inserted[32];
  bool cut;  // something was cut off at 255 characters
};

Expansion StartExpansion(const ShortString& templateText);
ShortString ExpandTemplate(const ShortString& templateText, const ShortString& value,
                           const ShortString& macro);   // a single step on a fresh template
void ExpandTemplate(Expansion& e, const ShortString& value, const ShortString& macro);
void ReplaceMacro(Expansion& e, const ShortString& value, const ShortString& macro);
void FormatField(Expansion& e, int p, const ShortString& value);  // p: position of "("

// A value as one argument of the platform's command line: quoted when it holds
// blanks, tabs or double quotes (where the build's command lines know quoting).
ShortString QuoteArgument(const ShortString& value, bool* cut = 0);

// The parameter line of one program start: the five steps "@File" (path),
// "@FDiz", "@fBBS", "@tmpDir", "@tmpName" with the current settings. A path
// that begins with "-" goes in as ".\-NAME", so it is never taken for an option.
// False when the line does not fit in 255 characters: cut, it would name
// other files, so such a program must not be started.
bool ParameterLine(const ShortString& templateText, const ShortString& path, ShortString& line);
ShortString ParameterLine(const ShortString& templateText, const ShortString& path);

#endif
