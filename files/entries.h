// entries.h — directory entries and directories looked for through the platform's searches.
#ifndef KELMOOR_FILES_ENTRIES_H
#define KELMOOR_FILES_ENTRIES_H

#include "platform/platform.h"

bool EntryExists(const ShortString& pattern, int mask);  // a search finds one; nothing stays open
bool FileExists(const ShortString& name);      // any kind of entry; wildcards allowed
// 0 when directory (a prefix ending in its separator; empty: the current one) is
// there to be searched, else the search's code (3 when it does not exist;
// kErrNameTooLong when its search pattern would not fit).
ResultCode ProbeDirectory(const ShortString& directory);
// text with the name separator added when it names an existing directory without
// one, or when it names nothing at all in a directory part that is there (no
// directory, no file's name begins with it): a missing directory then reads as one
// written with its separator. A prefix of file names, and a text whose directory
// part is not there, come back unchanged.
ShortString CompleteDirectory(const ShortString& text);

#endif
