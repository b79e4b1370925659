// import.cc — one file's description file, extracted by the dearchivers, appended to
// the description list as a new entry.
#include "diz2bbs/diz2bbs.h"
#include "config/settings.h"
#include "config/tables.h"
#include "log/log.h"
#include "log/status.h"
#include "text/message.h"
#include "text/template.h"
#include "text/toolkit.h"

static void CloseChecked(TextFile& file) {
  CloseText(file);
  CheckFailure();
}

// A last line without its line end would take the entry as its own text: it is
// ended first.
static void WriteEntryLine(TextFile& list, const ShortString& line) {
  EndLastLine(list);
  WriteText(list, line);
  WriteLineEnd(list);
  CheckFailure();
}

static void PadName(ShortString& line, int32_t width) {
  while (Length(line) < width && Length(line) < kShortCapacity) AppendChar(line, ' ');
}

// The start of an entry line: the name padded with blanks to width characters, and
// one blank at least, so that a long name never runs into its description and the
// entry is found again by its name.
static ShortString EntryStart(const ShortString& name, int32_t width) {
  ShortString line = name;
  PadName(line, width < kShortCapacity ? width : kShortCapacity);
  if (Length(line) == Length(name)) AppendChar(line, ' ');
  return line;
}

// The entry from the description file: the name padded to DESCPOS + 1 characters and
// the first line whole, then each later line behind DESCPOS blanks, cut to MAXDESCLEN.
static void WriteExtractedEntry(TextFile& list, const ShortString& name, TextFile& diz) {
  ShortString line = EntryStart(name, Settings.DESCPOS < kShortCapacity ? Settings.DESCPOS + 1
                                                                        : kShortCapacity);
  bool end = AtEnd(diz);
  CheckFailure();
  if (!end) {
    line = line + ReadLine(diz);
    CheckFailure();
  }
  WriteEntryLine(list, line);

  KInt indent = static_cast<KInt>(Settings.DESCPOS);  // counts have the build's width
  KInt taken = static_cast<KInt>(Settings.MAXDESCLEN);
  for (;;) {
    end = AtEnd(diz);
    CheckFailure();
    if (end) break;
    ShortString text = ReadLine(diz);
    CheckFailure();
    if (taken <= 0) text.len = 0;
    else if (taken < Length(text)) Cut(text, taken);
    ShortString continuation;
    continuation.len = 0;
    PadName(continuation, indent);
    WriteEntryLine(list, continuation + text);
  }
}

bool IsListed(const ShortString& name) {
  TextFile snapshot;
  snapshot.bound = false;
  snapshot.mode = kFileClosed;
  AssignText(snapshot, Settings.TMPDIR + Settings.FBBSTMPNAME);
  ResetText(snapshot);
  // Only a failed open means no snapshot; a failure left pending by an earlier
  // unchecked write (the log's) ends the run at the first checked read below.
  if (snapshot.mode != kFileReading) {
    TakeFailure();
    return false;
  }
  bool listed = false;
  for (;;) {
    bool end = AtEnd(snapshot);
    CheckFailure();
    if (end) break;
    ShortString line = ReadLine(snapshot);
    CheckFailure();
    if (NamesFile(line, name)) {
      listed = true;
      break;
    }
  }
  CloseChecked(snapshot);
  return listed;
}

void ImportDescription(const ShortString& path) {
  ShortString name = NameOnly(path);
  if (MatchesPattern(SkipFiles, name)) return;
  ShortString trouble;
  if (!NameCanBeListed(name, trouble)) {
    LogError(Log, trouble + PrintablePath(path));
    return;
  }
  LogPartial(Log, Str(" [-] -> Searching for desc of ") + name);
  ShowStatus(Log, Str(" [-] -> Searching for desc of ") + path);
  if (IsListed(name)) {
    LogRawLine(Log, Str(" - already existing..."));
    return;
  }

  ShortString listPath = DirectoryPart(path) + Settings.FILESBBS;
  TextFile list;
  list.bound = false;
  list.mode = kFileClosed;
  AssignText(list, listPath);
  bool created = false;
  if (!FileExists(listPath)) {
    RewriteText(list);
    ResultCode code = TakeFailure();
    if (code != 0) {
      LogError(Log, ResultMessage(code, listPath));
      return;
    }
    created = true;
  }
  if (Dearchivers.count <= 0) {
    if (created) CloseChecked(list);
    return;
  }

  ShortString scratch = Settings.TMPDIR + Settings.DIZNAME;
  if (!ClearScratchFile(scratch)) {  // left out: a later run imports the file
    if (created) CloseChecked(list);
    return;
  }
  for (KInt i = 0; i < Dearchivers.count; ++i) {
    const ArchiverEntry& entry = *Dearchivers.entry[i];
    if (!EntryFits(entry, path)) continue;
    ShortString failure;
    if (!StartArchiver(entry, path, failure)) LogError(Log, failure);
  }

  AppendText(list);
  CheckFailure();
  SearchState probe;
  if (FindFirstEntry(scratch, kAttrArchive, probe) != 0) {
    LogText(Log, Str(" - not found"));
    if (Length(Settings.DESCNOFOUND) == 0) {
      LogRawLine(Log, Str(""));
    } else {
      LogRawLine(Log, Str(", using default description"));
      WriteEntryLine(list, EntryStart(name, Settings.DESCPOS) + Settings.DESCNOFOUND);
    }
  } else {
    TextFile diz;
    diz.bound = false;
    diz.mode = kFileClosed;
    AssignText(diz, scratch);
    ResetText(diz);
    CheckFailure();
    WriteExtractedEntry(list, name, diz);
    LogRawLine(Log, Str(" - ok"));
    CloseChecked(diz);
    ResultCode code = EraseFile(scratch);
    if (code != 0) RunError(code);
  }
  CloseChecked(list);
}
