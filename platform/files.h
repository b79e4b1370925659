// files.h — what platform/files.cc gives every port, on top of the raw services of
// platform/sys.h: the pending failure, text and binary files, standard output and the
// hold of a file other runs write too. No layer implements these.
#ifndef KELMOOR_PLATFORM_FILES_H
#define KELMOOR_PLATFORM_FILES_H

#include "kelcfg.h"
#include "platform/port.h"
#include "text/shortstr.h"

// ---- pending failure ------------------------------------------------------

// A failing read, write or close records its code as the pending failure (a later
// failing close replaces it); while one is pending, text and console reads and
// writes do nothing. Opens return their code instead and leave it as it was.
ResultCode TakeFailure();   // unchecked use: the pending code (0: none), cleared
void CheckFailure();        // checked use: the run-time error stop when one is pending
void SetFailure(ResultCode code);
// Checked use of an operation that returns its code (an open, an erase): the
// run-time error stop when it failed, or when a failure is pending.
void CheckResult(ResultCode code);

// ---- text files ------------------------------------------------------------

enum { kFileClosed = 0, kFileReading = 1, kFileWriting = 2 };
enum { kEndOfText = 26, kAppendWindow = 128 };  // OpenTextForAppending cuts at a 26 in the last 128 bytes

// A new file is unbound and closed. handle and buffer mean something only while
// it is open. Defined statically with {}, it needs no start-up code.
struct TextFile {
  ShortString name;
  bool bound = false;
  unsigned char mode = kFileClosed;  // kFileClosed, kFileReading, kFileWriting
  bool ended = false;       // reading met an end-of-file character (26)
  bool drained = false;     // reading: the last fill came short, at the physical end (the
                            // reads of a regular file give less only there)
  bool cut = false;         // reading: the last line read was longer than 255 characters
  unsigned char lineOpen = 0;  // writing: 0 the text ends in a line end or is empty,
                               // 1 it ends in a lone CR, 2 in other text
  int32_t mark = -1;        // an entry being appended: the length to cut back to; -1 none
  SysHandle handle;
  int position = 0, filled = 0;  // read: next byte and bytes held; write: bytes held
  int32_t start = 0;        // read: where in the file the held bytes begin
  int32_t limit = 0;        // read: the bytes from the start read at most (LimitText); 0 all
  TextFile* nextOpen = nullptr;  // chain of open files, written out at the error stop
  bool whole = false;       // every write goes to the end in one piece (kWholeAppends)
  unsigned char held = 0;   // HoldText: 0 not held, 1 held, 2 held under the file's lock
  char buffer[kTextBufferSize];
};

// The opens return 0, or the code why the file is not open (kErrNotAssigned when
// it was never bound); a file open already is closed first.
void AssignText(TextFile& f, const ShortString& name);
ResultCode OpenTextForReading(TextFile& f);    // an existing file, for reading
ResultCode CreateEmptyText(TextFile& f);       // a new empty file (an existing one is emptied)
ResultCode CreateText(TextFile& f);            // a new empty file; fails (5) when one exists
ResultCode OpenTextForAppending(TextFile& f);  // an existing file, for appending; an end-of-file
                                               // character in its last 128 bytes cuts it off there
ShortString ReadLine(TextFile& f);  // up to 255 characters; the rest of the line is skipped
bool AtEnd(TextFile& f);            // physical end or an end-of-file character
// Reading: the file ends, for every read until the next open, after its first bytes
// bytes (0 or less: at its physical end); nothing behind them is ever read. Right
// after the open.
void LimitText(TextFile& f, int32_t bytes);
// Reading: where in the file the next line begins (after a whole line was read), and
// reading on from such a place, as if every line before it had been read.
int32_t TextPosition(const TextFile& f);
void SeekText(TextFile& f, int32_t position);
int32_t TextLength(TextFile& f);    // reading: the file's length in bytes, the place kept
void WriteText(TextFile& f, const ShortString& text);
void WriteLineEnd(TextFile& f);     // CR LF
void EndLastLine(TextFile& f);      // writing: ends an unfinished last line (LF after
                                    // a lone CR, else CR LF); nothing after a line end
void CloseText(TextFile& f);
void FlushText(TextFile& f);        // write out the buffer of a file open for writing
void FlushOpenFiles();              // write out every open file's buffer

// An entry appended whole or not at all: MarkText keeps the present length of a file
// open for writing. Until CloseText succeeds, a failing write-out or close, and the
// run-time error stop, cut the file back to it instead of leaving half an entry;
// CutBackText does the same at once. The file is closed afterwards.
void MarkText(TextFile& f);
ResultCode CutBackText(TextFile& f);  // 0 when the file is back at its mark

// The file (the log) that the run-time error stop writes its message into as
// well, when it is open for writing then; nullptr: none.
void SetStopRecord(TextFile* f);

// ---- binary files ----------------------------------------------------------

struct BinaryFile {  // a new one is unbound and closed
  ShortString name;
  bool bound = false;
  bool open = false;
  SysHandle handle;
};

void AssignBinary(BinaryFile& f, const ShortString& name);
ResultCode OpenBinary(BinaryFile& f);    // an existing file, read and write access; 0 or the code
ResultCode CreateBinary(BinaryFile& f);  // as CreateEmptyText
int ReadBlock(BinaryFile& f, void* buffer, int count);   // bytes read
void WriteBlock(BinaryFile& f, const void* buffer, int count);
bool AtEndBinary(BinaryFile& f);
void CloseBinary(BinaryFile& f);

// ---- standard output ------------------------------------------------------

// Standard output: a console (terminal) gets the text at once (a layer may hold a
// line until its end); where it is redirected a layer may hold it longer, but always
// writes it out before a program starts or is waited for, at a stop and at the end.
void ConsoleWrite(const ShortString& text);
void ConsoleLineEnd();

// ---- a file shared with other runs -----------------------------------------

// A text file open for writing that other runs write too (the log): HoldText waits
// while another run holds f, holds it and moves the writing to the file's end;
// ReleaseText writes f out and lets go. Nothing where runs cannot meet.
void HoldText(TextFile& f);
void ReleaseText(TextFile& f);

#endif
