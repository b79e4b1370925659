// index.cc — the index of a description list's names: records in memory blocks, found
// by hash through a slot table of open addressing.
#include "area/index.h"
#include "area/area.h"
#include "text/toolkit.h"

// A record: a flag, the length of the name, where kept the place of its first line
// (four bytes, lowest first), and the folded name. Records never cross a block.
enum { kPlacedHead = 6, kBareHead = 2, kMoreText = 1, kFirstSlots = 1024 };

static uint32_t HashOf(const char* text, int length) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < length; i++) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return h;
}

static char* RecordAt(const NameIndex& index, uint32_t ref) {
  uint32_t offset = ref - 1;
  return index.block[offset / kIndexBlockSize] + offset % kIndexBlockSize;
}

static int32_t PlaceOf(const char* record) {
  const unsigned char* r = reinterpret_cast<const unsigned char*>(record) + 2;
  return static_cast<int32_t>(static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 |
                              static_cast<uint32_t>(r[2]) << 16 | static_cast<uint32_t>(r[3]) << 24);
}

static void SetPlace(char* record, int32_t place) {
  uint32_t p = static_cast<uint32_t>(place);
  for (int i = 0; i < 4; i++) record[2 + i] = static_cast<char>(p >> (8 * i) & 0xFF);
}

static int LengthOf(const char* record) { return static_cast<unsigned char>(record[1]); }

// The blocks the slot table takes out of the index's share.
static unsigned SlotBlocks(uint32_t slots) {
  return static_cast<unsigned>((slots * 4 + kIndexBlockSize - 1) / kIndexBlockSize);
}

// The slot of the record of folded, or of the free slot where it would go.
static uint32_t SlotOf(const NameIndex& index, const char* folded, int length) {
  uint32_t mask = index.slots - 1;
  uint32_t at = HashOf(folded, length) & mask;
  for (;; at = (at + 1) & mask) {
    uint32_t ref = index.slot[at];
    if (ref == 0) return at;
    const char* record = RecordAt(index, ref);
    if (LengthOf(record) != length) continue;
    int i = 0;
    while (i < length && record[index.head + i] == folded[i]) i++;
    if (i == length) return at;
  }
}

void FreeNameIndex(NameIndex& index) {
  for (unsigned i = 0; i < index.blocks; i++) FreeBlock(index.block[i], kIndexBlockSize);
  if (index.slots) FreeBlock(index.slot, static_cast<unsigned>(index.slots * 4));
  ClearNameIndex(index);
}

// Doubles the slot table; false when that would pass the index's share.
static bool GrowSlots(NameIndex& index) {
  uint32_t slots = index.slots ? index.slots * 2 : static_cast<uint32_t>(kFirstSlots);
  if (index.blocks + SlotBlocks(slots) > index.blockLimit) return false;
  uint32_t* old = index.slot;
  uint32_t oldSlots = index.slots;
  index.slot = static_cast<uint32_t*>(GetBlock(static_cast<unsigned>(slots * 4)));
  index.slots = slots;
  for (uint32_t i = 0; i < slots; i++) index.slot[i] = 0;
  for (uint32_t i = 0; i < oldSlots; i++) {
    if (old[i] == 0) continue;
    const char* record = RecordAt(index, old[i]);
    index.slot[SlotOf(index, record + index.head, LengthOf(record))] = old[i];
  }
  if (oldSlots) FreeBlock(old, static_cast<unsigned>(oldSlots * 4));
  return true;
}

// Room for size bytes; the reference of the first, or 0 when the share is used up.
static uint32_t TakeRoom(NameIndex& index, unsigned size) {
  if (index.blocks == 0 || index.used + size > kIndexBlockSize) {
    if (index.blocks + 1 + SlotBlocks(index.slots) > index.blockLimit) return 0;
    index.block[index.blocks++] = static_cast<char*>(GetBlock(kIndexBlockSize));
    index.used = 0;
  }
  uint32_t ref = static_cast<uint32_t>(index.blocks - 1) * kIndexBlockSize + index.used + 1;
  index.used += size;
  return ref;
}

// Files the name the line at place gives; false when the share is used up.
static bool IndexLine(NameIndex& index, const ShortString& line, int32_t place) {
  // A name without blanks that a line names is the line's first word, so the
  // first word, when the matcher takes it, is all a line adds to the index.
  ShortString word = FirstWord(line);
  if (Length(word) == 0 || !NamesFile(line, word)) return true;
  bool more = Length(WithoutLeadingBlanks(line)) > Length(word);
  ShortString folded = UpperCase866(word);
  uint32_t at = SlotOf(index, folded.ch, folded.len);
  char* record;
  if (index.slot[at] != 0) {
    record = RecordAt(index, index.slot[at]);  // a later line: its place is not the first
  } else {
    if ((index.names + 1) * 4 > index.slots * 3) {
      if (!GrowSlots(index)) return false;
      at = SlotOf(index, folded.ch, folded.len);
    }
    uint32_t ref = TakeRoom(index, index.head + folded.len);
    if (!ref) return false;
    index.slot[at] = ref;
    record = RecordAt(index, ref);
    record[0] = 0;
    record[1] = static_cast<char>(folded.len);
    if (index.head == kPlacedHead) SetPlace(record, place);
    for (int i = 0; i < folded.len; i++) record[index.head + i] = folded.ch[i];
    index.names++;
  }
  if (more) record[0] = static_cast<char>(record[0] | kMoreText);
  return true;
}

bool StartNameIndex(NameIndex& index, unsigned blockLimit, bool places) {
  ClearNameIndex(index);
  index.head = places ? kPlacedHead : kBareHead;
  index.blockLimit = blockLimit < static_cast<unsigned>(kIndexBlocks) ? blockLimit
                                                                      : static_cast<unsigned>(kIndexBlocks);
  return index.blockLimit > 0 && GrowSlots(index);
}

bool IndexLines(NameIndex& index, TextFile& file, uint32_t& lines) {
  for (;;) {
    bool end = AtEnd(file);
    CheckFailure();
    if (end) return true;
    int32_t place = TextPosition(file);
    ShortString line = ReadLine(file);
    CheckFailure();
    lines++;
    if (!IndexLine(index, line, place)) {
      FreeNameIndex(index);
      return false;
    }
  }
}

bool FindIndexedName(const NameIndex& index, const ShortString& word, IndexedName& found) {
  if (index.slots == 0 || Length(word) == 0) return false;
  ShortString folded = UpperCase866(word);
  uint32_t ref = index.slot[SlotOf(index, folded.ch, folded.len)];
  if (ref == 0) return false;
  const char* record = RecordAt(index, ref);
  found.place = index.head == kPlacedHead ? PlaceOf(record) : 0;
  found.more = (record[0] & kMoreText) != 0;
  return true;
}
