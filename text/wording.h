// wording.h — texts in the program's own wording, kept as it has always written them.
#ifndef KELMOOR_TEXT_WORDING_H
#define KELMOOR_TEXT_WORDING_H

// Misspelt or playful, and so on purpose: logs and the scripts that read them
// have known these texts for decades. Never correct them.
const char kAddingDescriptionText[] = ", adding desctiption";  // the end of a BBS2DIZ line
const char kSuccessText[] = "allright";                      // result code 0
const char kUnknownErrorText[] = "Unknown error... =)";      // a code without words

#endif
