// diz2bbs.h — descriptions from the archives into the description list.
#ifndef KELMOOR_DIZ2BBS_DIZ2BBS_H
#define KELMOOR_DIZ2BBS_DIZ2BBS_H

#include "platform/platform.h"

enum { kIndexBlockSize = 16384 };

// What the list snapshot lists, read once at the start of a pass: an index of the
// entry names (letter case folded) in memory blocks, or, where the index does not
// fit its blocks (always on DOS), the snapshot held open and scanned on from the
// line after the previous match, round to where the search began.
struct ListedNames {
  ShortString snapshot;     // its path
  bool nothing;             // no list: no name is listed
  bool indexed;
  ResultCode lost;          // not 0: the snapshot could not be read (again)
  uint32_t linesRead;       // snapshot lines read in the pass
  // the index: records of a link, a flag, a length and the folded name
  char* block[kIndexBlocks + 1];
  unsigned blocks, blockLimit, used;  // used: bytes taken in the last block
  uint32_t* slot;           // record offsets + 1 by hash, 0 for none
  uint32_t slots, names;
  // the scan
  TextFile file;
  uint32_t at;              // lines read since the file was opened
};

// Reads the snapshot at path; blockLimit caps the index's blocks. lost is set when it
// cannot be opened; its reads are in checked use.
void ReadListedNames(ListedNames& listed, const ShortString& path, unsigned blockLimit);
void NoListedNames(ListedNames& listed);    // for a directory without a list
// The snapshot rule's answer; when the snapshot is needed again and cannot be read,
// lost is set and the answer is true, so nothing is appended.
bool NameListed(ListedNames& listed, const ShortString& name);
void DropListedNames(ListedNames& listed);  // gives back the blocks, closes the file

void Diz2BbsPass(const ShortString& directory);
// The start of either pass: the directory text, with its separator added when it
// names an existing directory without one, goes into directory and the pass's
// first line; false, after an error line, when the directory to search is not there.
bool BeginPass(const ShortString& text, ShortString& directory);
// 0 when the copy was made, else the code of the open or create that failed.
ResultCode CopyFileInBlocks(const ShortString& source, const ShortString& target);
void ImportDescription(const ShortString& path, ListedNames& listed);
void ImportDescription(const ShortString& path);  // against the snapshot as it stands
bool IsListed(const ShortString& name);           // reads the snapshot through

// A list line is the entry of name when it begins with the name (any letter case)
// followed by a blank or the end of the line; a line beginning with a blank names nothing.
bool NamesFile(const ShortString& line, const ShortString& name);
ShortString EntryText(const ShortString& line, const ShortString& name);  // the description

// False for a name that no list line can hold or that the archivers would take as a
// pattern; trouble then holds the start of the error line, to be followed by the path.
bool NameCanBeListed(const ShortString& name, ShortString& trouble);
ShortString PrintablePath(const ShortString& path);  // control characters shown as "?"
// The end of a file's import, once the dearchivers have ended: the entry from the
// description file at scratch (or the default) appended to list, bound to its name.
void AppendEntry(TextFile& list, const ShortString& name, const ShortString& scratch);

// Removes a file left at the scratch name before the dearchivers run, in both
// directions; false (with an error line) when one stays there.
bool ClearScratchFile(const ShortString& scratch);
// The same without the line: 0, or the code of the removal when a file stays there.
ResultCode ClearScratch(const ShortString& scratch);
ShortString ScratchFailure(ResultCode code, const ShortString& scratch);  // the line's text
// The text a probe writes to learn whether a scratch directory still has room.
void WriteProbeText(TextFile& probe);

// What a pass holds while it works on a directory.
struct PassHold {
  DirectoryLock lock;         // the directory of the pass
  DirectoryLock scratchLock;  // the current directory, when it holds the scratch files
  ShortString scratch;        // the private scratch directory, when one was made
};
enum { kPassWaitSeconds = 15 };  // how long a directory held by another run is waited for

// Holds the directory against other runs and makes the pass's private scratch
// directory (ScratchPrefix) inside TMPDIR; with TMPDIR empty the scratch files
// stay in the current directory, which is held too. False, with an error line,
// when the directory must be left alone; nothing is then held.
bool HoldPass(const ShortString& directory, PassHold& hold);
void ReleasePass(PassHold& hold);
// The description file BBS2DIZ writes lies in the current directory, which another
// run's BBS2DIZ pass over another directory writes too: it is held for the whole
// of one archive's work. False, with an error line, when another run keeps it.
bool HoldCurrentDirectory(const ShortString& directory, DirectoryLock& here);  // removes the scratch directory and lets the directory go

// True when name resolves to one file only; otherwise an error line naming both
// spellings and what is left alone ("directory", "file").
bool NoCaseTwins(const ShortString& name, const char* leftAlone);
// The same test without the line: true with its text when there are two.
bool FindCaseTwins(const ShortString& name, const char* leftAlone, ShortString& line);

#endif
