// index.h — the names the lines of a description list give, read once: each name with
// its letter case folded, and where the first line that names it begins.
#ifndef KELMOOR_AREA_INDEX_H
#define KELMOOR_AREA_INDEX_H

#include "platform/platform.h"

enum { kIndexBlockSize = 16384 };

// A line names the first word it begins with, when the list matcher takes that word
// as its name; so a name without blanks is named by a line exactly when the index
// holds it. Records (a flag, the length, the line's place where it is kept, the folded
// name) lie in blocks of kIndexBlockSize; the slot table leads by hash to the record.
struct NameIndex {
  char* block[kIndexBlocks + 1];
  unsigned blocks, blockLimit, used;  // used: bytes taken in the last block
  uint32_t* slot;                     // record references (offset + 1) by hash, 0 for none
  uint32_t slots, names;
  unsigned char head;                 // bytes of a record before its name
};

// What the index knows of a first word.
struct IndexedName {
  int32_t place;  // where the first line that names it begins (0 where not kept)
  bool more;      // some line that names it goes on behind it
};

inline void ClearNameIndex(NameIndex& index) {  // empty, taking nothing
  index.blocks = index.blockLimit = index.used = 0;
  index.slot = 0;
  index.slots = index.names = 0;
  index.head = 2;
}
// An empty index that may take blockLimit blocks (kIndexBlocks at most, its slot table
// included), keeping each name's place when places is set (four bytes a name more);
// false when not even the first slot table fits.
bool StartNameIndex(NameIndex& index, unsigned blockLimit, bool places);
// Files every line of file from where it stands to its end (checked reads), each
// counted in lines; false when the share is used up, the index then given back.
bool IndexLines(NameIndex& index, TextFile& file, uint32_t& lines);
// The entry of word (not folded, without blanks); false when no line names it.
bool FindIndexedName(const NameIndex& index, const ShortString& word, IndexedName& found);
void FreeNameIndex(NameIndex& index);  // gives back every block; harmless when empty

#endif
