// diz2bbs.h — descriptions from the archives into the description list.
#ifndef KELMOOR_DIZ2BBS_DIZ2BBS_H
#define KELMOOR_DIZ2BBS_DIZ2BBS_H

#include "platform/platform.h"

void Diz2BbsPass(const ShortString& directory);
// 0 when the copy was made, else the code of the open or create that failed.
ResultCode CopyFileInBlocks(const ShortString& source, const ShortString& target);
void ImportDescription(const ShortString& path);
bool IsListed(const ShortString& name);

#endif
