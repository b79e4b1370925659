// lists.h — what a pass knows of its directory's description list: the names its
// snapshot lists (DIZ2BBS) and the lookup of its entries (BBS2DIZ).
#ifndef KELMOOR_AREA_LISTS_H
#define KELMOOR_AREA_LISTS_H

#include "area/area.h"
#include "area/index.h"
#include "platform/platform.h"

// What the list snapshot lists, read once at the start of a pass: an index of the
// entry names (letter case folded), or, where the index does not fit its blocks
// (always on DOS), the snapshot held open and scanned on from the line after the
// previous match, round to where the search began.
struct ListedNames {
  ShortString snapshot;     // its path
  bool nothing;             // no list: no name is listed
  bool indexed;
  ResultCode lost;          // not 0: the snapshot could not be read (again)
  uint32_t linesRead;       // snapshot lines read in the pass
  NameIndex index;
  // the scan
  TextFile file;
  uint32_t at;              // lines read since the file was opened
};

// The entries of one pass's description list, found through an index of its names
// made at the pass's first lookup. The index stands for the list only while the pass
// itself cannot change the list: where one of its own files or programs may write it,
// or the index does not fit (always on DOS), every lookup reads the list from its
// start; a list whose length changed meanwhile is indexed again.
enum { kLookupUnread = 0, kLookupIndexed = 1, kLookupFromStart = 2 };
struct ListLookup {
  const Places* places;  // the pass's: the list and the pass's own files
  ShortString list;      // the list's path
  ShortString spelt;     // where names differ in letter case: the path as the list is
                         // spelt on disk when it was indexed
  unsigned char state;   // kLookupUnread, kLookupIndexed or kLookupFromStart
  int32_t length;        // the list's length when it was indexed
  uint32_t linesRead;    // list lines the lookups read
  NameIndex index;
};
#endif
