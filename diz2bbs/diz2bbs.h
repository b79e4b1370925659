// diz2bbs.h — descriptions from the archives into the description list.
#ifndef KELMOOR_DIZ2BBS_DIZ2BBS_H
#define KELMOOR_DIZ2BBS_DIZ2BBS_H

#include "platform/platform.h"

void Diz2BbsPass(const ShortString& directory);
// 0 when the copy was made, else the code of the open or create that failed.
ResultCode CopyFileInBlocks(const ShortString& source, const ShortString& target);
void ImportDescription(const ShortString& path);
bool IsListed(const ShortString& name);

// A list line is the entry of name when it begins with the name (any letter case)
// followed by a blank or the end of the line; a line beginning with a blank names nothing.
bool NamesFile(const ShortString& line, const ShortString& name);
ShortString EntryText(const ShortString& line, const ShortString& name);  // the description

// False for a name that no list line can hold or that the archivers would take as a
// pattern; trouble then holds the start of the error line, to be followed by the path.
bool NameCanBeListed(const ShortString& name, ShortString& trouble);
ShortString PrintablePath(const ShortString& path);  // control characters shown as "?"

// Removes a file left at the scratch name before the dearchivers run, in both
// directions; false (with an error line) when one stays there.
bool ClearScratchFile(const ShortString& scratch);

#endif
