// area.h — what both directions share on a file area: how a list line names a file,
// the archivers that fit a file and their start, the scratch files, the walk over a directory.
#ifndef KELMOOR_AREA_AREA_H
#define KELMOOR_AREA_AREA_H

#include "area/run.h"
#include "config/tables.h"
#include "platform/platform.h"
#include "text/template.h"

// ---- entries (entry.cc) ---------------------------------------------------------------

// A list line is the entry of name when it begins with the name (any letter case)
// followed by a blank or the end of the line; a line beginning with a blank names nothing.
bool NamesFile(const ShortString& line, const ShortString& name);
ShortString EntryText(const ShortString& line, const ShortString& name);  // the description
// The log's note on a description that a bound cut: ", WHAT cut at COUNT UNIT", the
// unit plural but for 1 (", description cut at 100 lines").
ShortString CutNote(const char* what, int32_t count, const char* unit);

// False for a name that no list line can hold or that the archivers would take as a
// pattern; trouble then holds the start of the error line, to be followed by the path.
bool NameCanBeListed(const ShortString& name, ShortString& trouble);
ShortString PrintablePath(const ShortString& path);  // control characters shown as "?"
// A directory prefix as a name of the directory itself ("" is the current one).
ShortString DirectoryName(const ShortString& prefix);

// Whether entry serves the archive: its extension equals, without regard to
// letter case, ExtensionOf(NameOnly(path)).
bool EntryFits(const ArchiverEntry& entry, const ShortString& path);
// The entries of table that fit path, in line order: the next from index next on
// (which it moves past it), or 0 when no more fits. next starts at 0.
const ArchiverEntry* NextFitting(const ArchiverTable& table, const ShortString& path, KInt& next);

// ---- places and archiver starts (archiver.cc) -----------------------------------------

// The files a pass works with, found once when it begins and checked to fit there; a
// file in flight in a scratch directory of its own has its own copy.
struct Places {
  ShortString list;             // the directory's description list
  ShortString listFile;         // the same as its opens name it: as it is spelt on disk
                                // (found once), where names differ in letter case
  ShortString snapshot;         // DIZ2BBS: the list's copy the pass reads what is listed from
  ShortString scratchDir;       // what "@tmpDir" names: the private directory, else TMPDIR
  ShortString scratchFile;      // what the dearchivers extract: + DIZNAME (DIZ2BBS), + TMPNAME
  ShortString descriptionFile;  // BBS2DIZ: the description file written for the archivers
  ShortString fdiz;             // what "@FDiz" names for an ARCHIVER: that file, "./"-led
                                // where a relative one lies in a directory of its own
};

// The places of a pass over directory with its scratch files in scratchDir; false
// when a path the direction uses would not fit (it would name another file).
bool FindPlaces(const SettingsRecord& settings, const ShortString& directory,
                const ShortString& scratchDir, bool bbs2diz, Places& places);

// Starts entry's program with the arguments of its template for path (archiver: an
// ARCHIVER line's, which gets places.fdiz as "@FDiz"). tag < 0: waits for its end;
// else it is left running as the child tagged tag, its end from WaitForChild.
// 0 when it started (and, waited for, ran to its end); kErrTimeLimit (or kErrStopped)
// when it was ended, which is not told yet (LeaveForLaterRun); else it was not
// started, failure then holding why (arguments that would be cut are never started).
ResultCode StartArchiver(Run& run, const Places& places, const ArchiverEntry& entry, bool archiver,
                         const ShortString& path, int tag, ShortString& failure);

// Whether a program's end says it was ended (past its time limit, or on a stop).
bool WasEnded(ResultCode end);
// Why entry's program did not start, as StartArchiver tells it: code is the start's.
ShortString StartFailure(const ArchiverEntry& entry, ResultCode code);
// A program of path's file that was ended leaves the file for a later run, as a file
// left alone: nothing it left counts, so the scratch file it extracts into (scratch;
// empty: none) is removed. The error lines say so: the program, the file and the
// limit; then a scratch file that stays.
void LogLeftForLaterRun(Run& run, const ArchiverEntry& entry, const ShortString& path, ResultCode end,
                        const ShortString& scratch);

// The five steps of one program start: "@File" (path), "@FDiz" (DIZNAME, an
// ARCHIVER's places.fdiz), "@fBBS", "@tmpDir" (places.scratchDir), "@tmpName". A
// path that begins with "-" goes in as ".\-NAME", so it is never taken for an option.
// cut is set when something did not fit in 255 characters.
Expansion ExpandArchiverTemplate(const SettingsRecord& settings, const Places& places, bool archiver,
                                 const ShortString& templateText, const ShortString& path);

// The arguments of one program start. False when the expansion was cut: it
// would name other files, so such a program must not be started.
bool ArchiverArguments(const SettingsRecord& settings, const Places& places, bool archiver,
                       const ShortString& templateText, const ShortString& path, ArgumentList& arguments);

// ---- scratch files and holds (scratch.cc) ---------------------------------------------

// Removes every file left at the scratch name, in any letter case, before the
// dearchivers run, in both directions: 0, or the code of the removal when a file stays there.
ResultCode ClearScratch(const ShortString& scratch);
ShortString ScratchFailure(ResultCode code, const ShortString& scratch);  // the error line's text
// The text a probe writes to learn whether a scratch directory still has room.
void WriteProbeText(TextFile& probe);

// What a pass holds while it works on a directory.
struct PassHold {
  DirectoryLock lock;         // the directory of the pass
  DirectoryLock scratchLock;  // the current directory, when it holds the scratch files
  bool made;                  // a private scratch directory was made (or lent):
  ShortString scratch;        // its prefix
  bool lent;                  // one made for an earlier pass of the run, lent to this one:
                              // given back, not removed, at the pass's end
};
enum { kPassWaitSeconds = 15 };  // how long a directory held by another run is waited for

// Holds the directory against other runs and makes the pass's private scratch
// directory inside TMPDIR (ScratchDirectory); with TMPDIR empty the scratch files
// stay in the current directory, which is held too. False, with an error line,
// when the directory must be left alone; nothing is then held.
// lend: 0, or a private directory in TMPDIR that an earlier pass of the run made and
// left empty of scratch files, which this pass takes instead of making one.
bool HoldPass(Run& run, const ShortString& directory, PassHold& hold, const ShortString* lend);
// What "@tmpDir" names and the scratch files are joined to: the pass's private
// directory, else TMPDIR itself.
const ShortString& ScratchDirectory(const Run& run, const PassHold& hold);
// Removes the scratch directory (but one lent) and lets the directory go.
void ReleasePass(Run& run, PassHold& hold);
// The description file BBS2DIZ writes in the current directory, which another run's
// BBS2DIZ pass over another directory writes too, is held for the whole of one
// archive's work. False, with an error line, when another run keeps it.
bool HoldCurrentDirectory(ActivityLog& log, const ShortString& directory, DirectoryLock& here);

// True when name resolves to one file only; otherwise an error line naming both
// spellings and what is left alone ("directory", "file").
bool NoCaseTwins(ActivityLog& log, const ShortString& name, const char* leftAlone);
// Two files at the scratch name in two letter cases, as an archive carrying both
// leaves them: which is its own cannot be told, so an error line names both, every
// spelling is removed (and a second line tells of one that stays), and it is false.
bool NoScratchTwins(ActivityLog& log, const ShortString& scratch, const char* leftAlone);

// ---- the walk over a directory (walk.cc) ----------------------------------------------

// Where names differ in letter case, the path of name's file as it is spelt on disk
// (found by one read of its directory), so that opens by it need no other; name
// itself where it is not there, or where names ignore letter case.
void SpellOnDisk(const ShortString& name, ShortString& spelt);

// The start of either pass: the directory text, with its separator added when it
// names a directory without one (CompleteDirectory), goes into directory and the
// pass's first line; false, after an error line, when the directory to search is
// not there.
bool BeginPass(ActivityLog& log, const ShortString& text, ShortString& directory);

// The ordinary files of a directory, one at a time, in the order of the search; what
// is done with each is the caller's.
struct AreaWalk {
  const ShortString* directory;
  const PatternList* passedOver;  // names passed over without a word (SKIPFILE), or 0
  SearchState state;
  ResultCode step;
  bool taken;           // the search's current entry was handed out
  ShortString path;     // the file's path
  ShortString trouble;  // not empty: the error line, and the file is left alone
};

// Begins the search of directory (whose "*.*" pattern fits).
void BeginWalk(AreaWalk& walk, const ShortString& directory, const PatternList* passedOver);
// The next file into path; trouble is set when its path does not fit or no list line
// can hold its name. False when the directory holds no more.
bool NextFile(AreaWalk& walk);
void EndWalk(AreaWalk& walk);  // ends the search, also when the walk stops early

#endif
