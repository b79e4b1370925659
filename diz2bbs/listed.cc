// listed.cc — the names the list snapshot lists, read once per pass into an index.
#include "diz2bbs/diz2bbs.h"
#include "text/toolkit.h"

// A record of the index: the link to the next one of its hash (offset + 1, 0 for
// none), a flag, the length and the folded name. Records never cross a block.
enum { kRecordHead = 6, kMoreText = 1, kFirstSlots = 1024 };

static uint32_t HashOf(const char* text, int length) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < length; i++) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return h;
}

static char* RecordAt(ListedNames& listed, uint32_t ref) {
  uint32_t offset = ref - 1;
  return listed.block[offset / kIndexBlockSize] + offset % kIndexBlockSize;
}

static uint32_t LinkOf(const char* record) {
  const unsigned char* r = reinterpret_cast<const unsigned char*>(record);
  return static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 |
         static_cast<uint32_t>(r[2]) << 16 | static_cast<uint32_t>(r[3]) << 24;
}

static void SetLink(char* record, uint32_t link) {
  for (int i = 0; i < 4; i++) record[i] = static_cast<char>(link >> (8 * i) & 0xFF);
}

// The blocks the slot table takes out of the index's share.
static unsigned SlotBlocks(uint32_t slots) {
  return static_cast<unsigned>((slots * 4 + kIndexBlockSize - 1) / kIndexBlockSize);
}

static void FreeIndex(ListedNames& listed) {
  for (unsigned i = 0; i < listed.blocks; i++) FreeBlock(listed.block[i], kIndexBlockSize);
  if (listed.slots) FreeBlock(listed.slot, static_cast<unsigned>(listed.slots * 4));
  listed.blocks = listed.used = 0;
  listed.slot = 0;
  listed.slots = listed.names = 0;
}

// Doubles the slot table; false when that would pass the index's share.
static bool GrowSlots(ListedNames& listed) {
  uint32_t slots = listed.slots ? listed.slots * 2 : static_cast<uint32_t>(kFirstSlots);
  if (listed.blocks + SlotBlocks(slots) > listed.blockLimit) return false;
  uint32_t* slot = static_cast<uint32_t*>(GetBlock(static_cast<unsigned>(slots * 4)));
  for (uint32_t i = 0; i < slots; i++) slot[i] = 0;
  for (uint32_t i = 0; i < listed.slots; i++) {
    uint32_t ref = listed.slot[i];
    while (ref) {
      char* record = RecordAt(listed, ref);
      uint32_t next = LinkOf(record);
      uint32_t at = HashOf(record + kRecordHead, static_cast<unsigned char>(record[5])) & (slots - 1);
      SetLink(record, slot[at]);
      slot[at] = ref;
      ref = next;
    }
  }
  if (listed.slots) FreeBlock(listed.slot, static_cast<unsigned>(listed.slots * 4));
  listed.slot = slot;
  listed.slots = slots;
  return true;
}

// Room for size bytes; the reference of the first, or 0 when the share is used up.
static uint32_t TakeRoom(ListedNames& listed, unsigned size) {
  if (listed.blocks == 0 || listed.used + size > kIndexBlockSize) {
    if (listed.blocks + 1 + SlotBlocks(listed.slots) > listed.blockLimit) return 0;
    listed.block[listed.blocks++] = static_cast<char*>(GetBlock(kIndexBlockSize));
    listed.used = 0;
  }
  uint32_t ref = static_cast<uint32_t>(listed.blocks - 1) * kIndexBlockSize + listed.used + 1;
  listed.used += size;
  return ref;
}

static char* FindName(ListedNames& listed, const ShortString& folded) {
  if (listed.slots == 0) return 0;
  uint32_t ref = listed.slot[HashOf(folded.ch, folded.len) & (listed.slots - 1)];
  while (ref) {
    char* record = RecordAt(listed, ref);
    if (static_cast<unsigned char>(record[5]) == folded.len) {
      int i = 0;
      while (i < folded.len && record[kRecordHead + i] == folded.ch[i]) i++;
      if (i == folded.len) return record;
    }
    ref = LinkOf(record);
  }
  return 0;
}

// Files the name a line gives; false when the index's share is used up.
static bool IndexLine(ListedNames& listed, const ShortString& line) {
  // A name without blanks that a line names is the line's first word, so the
  // first word, when the matcher takes it, is all a line adds to the index.
  ShortString word = FirstWord(line);
  if (Length(word) == 0 || !NamesFile(line, word)) return true;
  bool more = Length(WithoutLeadingBlanks(line)) > Length(word);
  ShortString folded = UpperCase866(word);
  char* record = FindName(listed, folded);
  if (!record) {
    if ((listed.names + 1) * 4 > listed.slots * 3 && !GrowSlots(listed)) return false;
    uint32_t ref = TakeRoom(listed, kRecordHead + folded.len);
    if (!ref) return false;
    record = RecordAt(listed, ref);
    uint32_t at = HashOf(folded.ch, folded.len) & (listed.slots - 1);
    SetLink(record, listed.slot[at]);
    listed.slot[at] = ref;
    record[4] = 0;
    record[5] = static_cast<char>(folded.len);
    for (int i = 0; i < folded.len; i++) record[kRecordHead + i] = folded.ch[i];
    listed.names++;
  }
  if (more) record[4] = static_cast<char>(record[4] | kMoreText);
  return true;
}

// Opens the snapshot afresh; false, with lost set, when it cannot be opened.
static bool OpenSnapshot(ListedNames& listed) {
  ResultCode code = OpenTextForReading(listed.file);
  listed.at = 0;
  if (code == 0) return true;
  listed.lost = code;
  return false;
}

// The next line of the snapshot into line; false at its end.
static bool NextLine(ListedNames& listed, ShortString& line) {
  bool end = AtEnd(listed.file);
  CheckFailure();
  if (end) return false;
  line = ReadLine(listed.file);
  CheckFailure();
  listed.at++;
  listed.linesRead++;
  return true;
}

// Scans on from the line after the previous match to the end, then from the start
// to where this search began, so every line is read once per search and a list in
// the directory's order is read once per pass.
static bool ScanSnapshot(ListedNames& listed, const ShortString& name) {
  if (listed.file.mode != kFileReading && !OpenSnapshot(listed)) return true;
  uint32_t start = listed.at;
  ShortString line;
  while (NextLine(listed, line))
    if (NamesFile(line, name)) return true;
  if (start == 0) return false;
  if (!OpenSnapshot(listed)) return true;
  while (listed.at < start && NextLine(listed, line))
    if (NamesFile(line, name)) return true;
  // Shorter than the lines read before: the snapshot changed under the pass, so what
  // it lists is not known any more, and the file is taken as listed (never doubled).
  if (listed.at < start) {
    listed.lost = kErrRead;
    return true;
  }
  return false;
}

static void StartListedNames(ListedNames& listed, const ShortString& path) {
  listed.snapshot = path;
  listed.nothing = false;
  listed.indexed = false;
  listed.lost = 0;
  listed.linesRead = 0;
  listed.blocks = listed.blockLimit = listed.used = 0;
  listed.slot = 0;
  listed.slots = listed.names = 0;
  listed.at = 0;
  AssignText(listed.file, path);
}

void NoListedNames(ListedNames& listed) {
  StartListedNames(listed, Str(""));
  listed.nothing = true;
}

void ReadListedNames(ListedNames& listed, const ShortString& path, unsigned blockLimit) {
  StartListedNames(listed, path);
  listed.blockLimit = blockLimit < static_cast<unsigned>(kIndexBlocks) ? blockLimit : static_cast<unsigned>(kIndexBlocks);
  if (!OpenSnapshot(listed)) return;
  if (kIndexBlocks == 0 || listed.blockLimit == 0) return;  // scanned as it is needed
  listed.indexed = GrowSlots(listed);
  ShortString line;
  while (listed.indexed && NextLine(listed, line))
    if (!IndexLine(listed, line)) listed.indexed = false;
  if (listed.indexed) {
    CloseText(listed.file);
    CheckFailure();
    return;
  }
  FreeIndex(listed);  // too big for its share: scanned instead
  OpenSnapshot(listed);
}

bool NameListed(ListedNames& listed, const ShortString& name) {
  if (listed.nothing) return false;
  if (listed.lost) return true;
  if (kIndexBlocks == 0 || !listed.indexed) return ScanSnapshot(listed, name);
  int blank = PosChar(' ', name);
  if (blank == 0) return FindName(listed, UpperCase866(name)) != 0;
  // A name with blanks: only lines that begin with its first word and go on
  // beyond it can name it, and the snapshot is read again only for those.
  if (blank > 1) {
    char* record = FindName(listed, UpperCase866(Copy(name, 1, blank - 1)));
    if (!record || !(record[4] & kMoreText)) return false;
  }
  return ScanSnapshot(listed, name);
}

void DropListedNames(ListedNames& listed) {
  if (kIndexBlocks != 0) FreeIndex(listed);
  if (listed.file.mode != kFileClosed) {
    CloseText(listed.file);
    CheckFailure();
  }
}
