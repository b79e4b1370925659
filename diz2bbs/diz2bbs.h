// diz2bbs.h — descriptions from the archives into the description list.
#ifndef KELMOOR_DIZ2BBS_DIZ2BBS_H
#define KELMOOR_DIZ2BBS_DIZ2BBS_H

#include "platform/platform.h"

void Diz2BbsPass(const ShortString& directory);
// 0 when the copy was made, else the code of the open or create that failed.
ResultCode CopyFileInBlocks(const ShortString& source, const ShortString& target);
void ImportDescription(const ShortString& path);
bool IsListed(const ShortString& name);

// A list line is the entry of name when, after its leading blanks, it begins with
// the name (any letter case) followed by a blank or the end of the line.
bool NamesFile(const ShortString& line, const ShortString& name);
ShortString EntryText(const ShortString& line, const ShortString& name);  // the description

// Removes a file left at the scratch name before the dearchivers run, in both
// directions; false (with an error line) when one stays there.
bool ClearScratchFile(const ShortString& scratch);

#endif
