// toolkit.h — word, path and number operations on ShortString texts (code page 866).
#ifndef KELMOOR_TEXT_TOOLKIT_H
#define KELMOOR_TEXT_TOOLKIT_H

#include "text/letters.h"
#include "text/shortstr.h"

ShortString UpperCase866(const ShortString& text);  // Latin and CP866 Cyrillic letters
bool SameText(const ShortString& a, const ShortString& b);  // equal under UpperCase866

ShortString FirstWord(const ShortString& text);       // blank-delimited; tab is no blank
ShortString AfterFirstWord(const ShortString& text);  // a text without a blank comes back whole
ShortString WithoutLeadingBlanks(const ShortString& text);
void TrimLeadingBlanks(ShortString& text);

ShortString NameOnly(const ShortString& path);        // after the last name separator
ShortString DirectoryPart(const ShortString& path);   // up to and with the last separator
ShortString ExtensionOf(const ShortString& name);     // up to 3 characters after the FIRST dot
bool JoinPath(const ShortString& prefix, const ShortString& name,
              ShortString& path);                     // false when it exceeds 255 characters

ShortString NumberText(unsigned n);
ShortString ZeroPad(const ShortString& text, KInt width);
int32_t TextToInt32(const ShortString& text);  // 0 when not a number; blanks only in front
KInt TextToInt(const ShortString& text);       // the same, cut to the build's width

#endif
