// files.cc — what platform/files.h gives every port, on the raw services of sys.h.
#include "platform/files.h"
#include "platform/sys.h"

namespace {

ResultCode pending = 0;        // the pending failure; 0: none
TextFile* openFiles = nullptr; // chain of open text files (TextFile::nextOpen)
TextFile* stopRecord = nullptr; // the file a stop writes its message into as well

enum { kEndOfFile = kEndOfText, kAppendTail = kAppendWindow };

// Closes always record their failure; reads and writes keep an older one.
void Fail(ResultCode code, bool replace) {
  if (replace || pending == 0) pending = code;
}

bool InChain(const TextFile* f) {
  for (TextFile* p = openFiles; p; p = p->nextOpen)
    if (p == f) return true;
  return false;
}

void Unchain(TextFile* f) {
  for (TextFile** p = &openFiles; *p; p = &(*p)->nextOpen)
    if (*p == f) {
      *p = f->nextOpen;
      f->nextOpen = nullptr;
      return;
    }
}

// A file just opened: in mode, and in the chain.
void Chain(TextFile* f, int mode) {
  f->mode = static_cast<unsigned char>(mode);
  f->nextOpen = openFiles;
  openFiles = f;
}

// Writes count bytes; 0 or the failure (a short write without a code is 101).
ResultCode WriteAll(SysHandle h, const void* data, int32_t count) {
  int32_t done = 0;
  ResultCode r = SysWrite(h, data, count, done);
  if (r == 0 && done < count) r = kErrWrite;
  return r;
}

// Writes out a text file's buffer; the buffer is empty afterwards whatever happened.
ResultCode WriteBuffer(TextFile& f) {
  int32_t count = f.filled;
  f.filled = 0;
  return count > 0 ? WriteAll(f.handle, f.buffer, count) : 0;
}

// Fills an empty read buffer; false at the physical end or on a failure.
bool FillText(TextFile& f) {
  int32_t done = 0;
  f.start += f.filled;
  f.position = 0;
  f.filled = 0;
  int32_t count = kTextBufferSize;
  if (f.limit > 0) {  // nothing behind the bound is read
    if (f.start >= f.limit) return false;
    if (f.limit - f.start < count) count = f.limit - f.start;
  }
  if (f.drained) return false;  // asking again would only read nothing once more
  ResultCode r = SysRead(f.handle, f.buffer, count, done);
  f.drained = r == 0 && done < count;
  if (r != 0) {
    Fail(r, false);
    return false;
  }
  f.filled = done > 0 ? static_cast<int>(done) : 0;
  return f.filled > 0;
}

// The next byte without taking it; -1 at the physical end.
int PeekText(TextFile& f) {
  if (f.position >= f.filled && !FillText(f)) return -1;
  return static_cast<unsigned char>(f.buffer[f.position]);
}

// The state error of a text operation that needs the given mode, or 0.
ResultCode TextStateError(const TextFile& f, int needed) {
  if (f.mode == needed && InChain(&f)) return 0;
  if (f.mode == kFileClosed || !InChain(&f)) return kErrNotOpen;
  return needed == kFileReading ? kErrNotOpenForInput : kErrNotOpenForOutput;
}

// A file out of the chain back to closed, as a new one is; its name and binding stay.
void ClearTextState(TextFile& f) {
  f.mode = kFileClosed;
  f.ended = false;
  f.drained = false;
  f.cut = false;
  f.lineOpen = 0;
  f.mark = -1;
  f.whole = false;
  f.held = 0;
  f.position = 0;
  f.filled = 0;
  f.start = 0;
  f.limit = 0;
  f.nextOpen = nullptr;
}

// Opens a text file in the given way; an open file is closed first. 0 or the code.
ResultCode OpenText(TextFile& f, int how) {
  if (InChain(&f)) CloseText(f);
  ClearTextState(f);
  if (!f.bound) return kErrNotAssigned;
  return SysOpen(f.name, how, f.handle);
}

// How the text ends when its last bytes are before and c (see TextFile::lineOpen). A LF
// ends a line; where a CR alone ends one, a LF ends it only after that CR and is an
// ordinary character elsewhere, so a text ending in a lone LF ends in an open line.
unsigned char LineStateAfter(char before, char c) {
  if (c == '\r') return 1;
  if (c == '\n') return kCrAloneEndsLine && before != '\r' ? 2 : 0;
  return 2;
}

// Cuts a file opened for appending at the first end-of-file character of its
// last 128 bytes and leaves the position at the end; 0 or the failure. The two
// bytes in front of those 128 are read as well, to tell how the text then ends.
ResultCode PrepareAppend(TextFile& f) {
  SysHandle h = f.handle;
  int32_t size = 0, at = 0, done = 0;
  ResultCode r = SysSeek(h, 0, kSeekEnd, size);
  if (r != 0 || size == 0) return r;
  int32_t front = size <= kAppendTail ? 0 : size - kAppendTail >= 2 ? 2 : 1;
  int32_t tail = (size <= kAppendTail ? size : static_cast<int32_t>(kAppendTail)) + front;
  char last[kAppendTail + 2];
  if ((r = SysSeek(h, size - tail, kSeekSet, at)) != 0) return r;
  if ((r = SysRead(h, last, tail, done)) != 0) return r;
  for (int32_t i = front; i < done; i++)
    if (static_cast<unsigned char>(last[i]) == kEndOfFile) {
      f.lineOpen = i > 0 ? LineStateAfter(i > 1 ? last[i - 2] : 0, last[i - 1]) : 0;
      if ((r = SysSeek(h, size - tail + i, kSeekSet, at)) != 0) return r;
      return SysTruncate(h);
    }
  if (done > 0) f.lineOpen = LineStateAfter(done > 1 ? last[done - 2] : 0, last[done - 1]);
  return done == tail ? 0 : SysSeek(h, 0, kSeekEnd, at);  // the read ended at the end
}

// A held file's lock, taken before its first write-out while held: 0 or the failure.
ResultCode LockIfHeld(TextFile& f) {
  if (f.held != 1) return 0;
  int32_t at = 0;
  ResultCode r = SysLock(f.handle);
  if (r == 0) f.held = 2;
  if (r == 0 && !f.whole) r = SysSeek(f.handle, 0, kSeekEnd, at);  // another run may have written meanwhile
  return r;
}

// Cuts the named file back to length; 0 or the failure.
ResultCode CutBackTo(const ShortString& name, int32_t length) {
  SysHandle h;
  int32_t at = 0;
  ResultCode r = SysOpen(name, kSysUpdate, h);
  if (r != 0) return r;
  r = SysSeek(h, length, kSeekSet, at);
  if (r == 0) r = SysTruncate(h);
  ResultCode c = SysClose(h);
  return r != 0 ? r : c;
}

}  // namespace

// ---- pending failure ----------------------------------------------------------

ResultCode TakeFailure() {
  ResultCode r = pending;
  pending = 0;
  return r;
}

void CheckFailure() {
  if (pending != 0) RunError(TakeFailure());
}

void SetFailure(ResultCode code) { pending = code; }

void CheckResult(ResultCode code) {
  if (code != 0) RunError(code);
  CheckFailure();
}

void ResetFileLayer() {
  pending = 0;
  openFiles = nullptr;
  stopRecord = nullptr;
}

// ---- text files ------------------------------------------------------------------

void AssignText(TextFile& f, const ShortString& name) {
  if (InChain(&f)) {   // rebinding an open file: let go of it quietly
    Unchain(&f);
    SysClose(f.handle);
  }
  f.name = name;
  f.bound = true;
  ClearTextState(f);
}

ResultCode OpenTextForReading(TextFile& f) {
  ResultCode r = OpenText(f, kSysRead);
  if (r == 0) Chain(&f, kFileReading);
  return r;
}

ResultCode CreateEmptyText(TextFile& f) {
  ResultCode r = OpenText(f, kSysCreate);
  if (r == 0) Chain(&f, kFileWriting);
  return r;
}

ResultCode CreateText(TextFile& f) {
  ResultCode r = OpenText(f, kSysCreateNew);
  if (r != 0) return r;
  f.whole = kWholeAppends;
  Chain(&f, kFileWriting);
  return 0;
}

ResultCode OpenTextForAppending(TextFile& f) {
  ResultCode r = OpenText(f, kWholeAppends ? kSysAppend : kSysUpdate);
  if (r != 0) return r;
  if ((r = PrepareAppend(f)) != 0) {
    SysClose(f.handle);
    return r;
  }
  f.whole = kWholeAppends;
  Chain(&f, kFileWriting);
  return 0;
}

ShortString ReadLine(TextFile& f) {
  ShortString line;
  if (pending != 0) return line;
  ResultCode r = TextStateError(f, kFileReading);
  if (r != 0) {
    Fail(r, false);
    return line;
  }
  f.cut = false;
  while (!f.ended) {
    if (f.position >= f.filled && !FillText(f)) break;
    // The bytes held are taken up to the next one that means something.
    const char* held = f.buffer;
    int at = f.position, end = f.filled, length = line.len;
    for (; at < end; ++at) {
      char c = held[at];
      unsigned char u = static_cast<unsigned char>(c);
      if (u <= kEndOfFile && (u == '\n' || u == '\r' || u == kEndOfFile)) break;
      if (length < kShortCapacity) line.ch[length++] = c;
      else f.cut = true;
    }
    line.len = static_cast<unsigned char>(length);
    f.position = at;
    if (at == end) continue;  // the line goes on behind the bytes held
    char c = held[at];
    if (static_cast<unsigned char>(c) == kEndOfFile) {  // ends the text; stays unread
      f.ended = true;
      break;
    }
    f.position++;
    if (kCrAloneEndsLine) {
      if (c == '\r') {
        if (PeekText(f) == '\n') f.position++;
        break;
      }
      if (line.len < kShortCapacity) line.ch[line.len++] = c;  // a lone LF is text
      else f.cut = true;
    } else if (c == '\n') {
      break;
    }  // else a CR, dropped
  }
  return line;
}

bool AtEnd(TextFile& f) {
  if (pending != 0) return true;
  ResultCode r = TextStateError(f, kFileReading);
  if (r != 0) {
    Fail(r, false);
    return true;
  }
  if (f.ended) return true;
  int c = PeekText(f);
  if (c == kEndOfFile) f.ended = true;
  return c < 0 || c == kEndOfFile;
}

void LimitText(TextFile& f, int32_t bytes) { f.limit = bytes > 0 ? bytes : 0; }

int32_t TextPosition(const TextFile& f) { return f.start + f.position; }

void SeekText(TextFile& f, int32_t position) {
  if (pending != 0) return;
  ResultCode r = TextStateError(f, kFileReading);
  int32_t at = 0;
  if (r == 0) r = SysSeek(f.handle, position, kSeekSet, at);
  f.start = position;  // nothing held: the next read fills the buffer from here
  f.position = 0;
  f.filled = 0;
  f.ended = false;
  f.drained = false;
  f.cut = false;
  if (r != 0) Fail(r, false);
}

int32_t TextLength(TextFile& f) {
  if (pending != 0) return 0;
  ResultCode r = TextStateError(f, kFileReading);
  int32_t length = 0, at = 0;
  if (r == 0) r = SysSeek(f.handle, 0, kSeekEnd, length);
  if (r == 0) r = SysSeek(f.handle, f.start + f.filled, kSeekSet, at);  // back behind the held bytes
  if (r == 0 && length > f.start + f.filled) f.drained = false;  // it grew: there is more to read
  if (r != 0) Fail(r, false);
  return r == 0 ? length : 0;
}

void WriteText(TextFile& f, const ShortString& text) {
  if (pending != 0) return;
  ResultCode r = TextStateError(f, kFileWriting);
  if (r != 0) {
    Fail(r, false);
    return;
  }
  for (int at = 0; at < text.len;) {
    if (f.filled >= kTextBufferSize && (r = LockIfHeld(f)) == 0) r = WriteBuffer(f);
    if (r != 0) {
      Fail(r, false);
      return;
    }
    int part = text.len - at;
    if (part > kTextBufferSize - f.filled) part = kTextBufferSize - f.filled;
    for (int i = 0; i < part; i++) f.buffer[f.filled + i] = text.ch[at + i];
    f.filled += part;
    at += part;
  }
  if (text.len > 0)
    f.lineOpen = LineStateAfter(text.len > 1 ? text.ch[text.len - 2] : f.lineOpen == 1 ? '\r' : 0,
                                text.ch[text.len - 1]);
}

void WriteLineEnd(TextFile& f) {
  ShortString end;
  end.len = 2;
  end.ch[0] = '\r';
  end.ch[1] = '\n';
  WriteText(f, end);
}

void EndLastLine(TextFile& f) {
  if (f.lineOpen == 1) WriteText(f, CharStr('\n'));
  else if (f.lineOpen == 2) WriteLineEnd(f);
}

void CloseText(TextFile& f) {
  if (!InChain(&f) || f.mode == kFileClosed) {
    Fail(kErrNotOpen, true);
    return;
  }
  // A failure already pending may be one of this file's writes: then nothing more of it
  // goes out.
  bool failed = f.mark >= 0 && pending != 0;
  ResultCode r = f.mode == kFileWriting && !failed ? WriteBuffer(f) : 0;
  ResultCode c = SysClose(f.handle);
  Unchain(&f);
  f.mode = kFileClosed;
  if (r == 0) r = c;
  if ((r != 0 || failed) && f.mark >= 0) CutBackTo(f.name, f.mark);
  f.mark = -1;
  if (r != 0) Fail(r, true);
}

void MarkText(TextFile& f) {
  if (pending != 0) return;
  ResultCode r = TextStateError(f, kFileWriting);
  int32_t at = 0;
  if (r == 0) r = SysSeek(f.handle, 0, kSeekCurrent, at);
  if (r != 0) {
    Fail(r, false);
    return;
  }
  f.mark = at + f.filled;
}

ResultCode CutBackText(TextFile& f) {
  if (InChain(&f)) {
    f.filled = 0;
    SysClose(f.handle);
    Unchain(&f);
    f.mode = kFileClosed;
  }
  ResultCode r = f.mark >= 0 ? CutBackTo(f.name, f.mark) : 0;
  f.mark = -1;
  return r;
}

void FlushText(TextFile& f) {
  if (pending != 0) return;
  ResultCode r = TextStateError(f, kFileWriting);
  if (r == 0 && f.filled > 0) r = LockIfHeld(f);  // held text goes out under the lock
  if (r == 0) r = WriteBuffer(f);
  if (r != 0) Fail(r, false);
}

void SetStopRecord(TextFile* f) { stopRecord = f; }

void RecordStop(const char* text, int32_t count) {
  TextFile* f = stopRecord;
  stopRecord = nullptr;   // once: a stop while recording does not record again
  if (f && f->mode == kFileWriting && InChain(f) && f->mark < 0) {
    for (int32_t i = 0; i < count + 2; i++) {
      if (f->filled >= kTextBufferSize && WriteBuffer(*f) != 0) break;
      f->buffer[f->filled++] = i < count ? text[i] : i == count ? '\r' : '\n';
    }
  }
  FlushOpenFiles();
}

// At the run-time error stop: a file in the middle of an entry goes back to its mark.

// Where every write goes to the end in one piece, the lock is taken only before the
// held text is first written out (no seek to the end), so a line that goes out whole
// at its end costs a lock, a write and an unlock.
void HoldText(TextFile& f) {
  if (!kSharedFiles || f.mode != kFileWriting || !InChain(&f)) return;
  ResultCode r = WriteBuffer(f);
  f.held = 1;
  if (r == 0 && !f.whole) r = LockIfHeld(f);
  if (r != 0) Fail(r, false);
}

void ReleaseText(TextFile& f) {
  if (!kSharedFiles || f.mode != kFileWriting || !InChain(&f)) return;
  ResultCode r = f.filled > 0 ? LockIfHeld(f) : 0;
  if (r == 0) r = WriteBuffer(f);
  ResultCode u = f.held == 2 ? SysUnlock(f.handle) : 0;
  f.held = 0;
  if (r == 0) r = u;
  if (r != 0) Fail(r, false);
}

void FlushOpenFiles() {
  TextFile* p = openFiles;
  while (p) {
    TextFile* next = p->nextOpen;
    if (p->mark >= 0) CutBackText(*p);
    else if (p->mode == kFileWriting && LockIfHeld(*p) == 0) WriteBuffer(*p);
    p = next;
  }
}

// ---- binary files ----------------------------------------------------------------

void AssignBinary(BinaryFile& f, const ShortString& name) {
  f.name = name;
  f.bound = true;
  f.open = false;
}

static ResultCode OpenBinaryAs(BinaryFile& f, int how) {
  if (f.open) CloseBinary(f);
  if (!f.bound) return kErrNotAssigned;
  ResultCode r = SysOpen(f.name, how, f.handle);
  f.open = r == 0;
  return r;
}

ResultCode OpenBinary(BinaryFile& f) { return OpenBinaryAs(f, kSysUpdate); }
ResultCode CreateBinary(BinaryFile& f) { return OpenBinaryAs(f, kSysCreate); }

int ReadBlock(BinaryFile& f, void* buffer, int count) {
  if (!f.open) {
    Fail(kErrNotOpen, false);
    return 0;
  }
  char* p = static_cast<char*>(buffer);
  int got = 0;
  while (got < count) {
    int32_t done = 0;
    ResultCode r = SysRead(f.handle, p + got, count - got, done);
    if (r != 0) {
      Fail(r, false);
      break;
    }
    if (done <= 0) break;
    got += static_cast<int>(done);
  }
  return got;
}

void WriteBlock(BinaryFile& f, const void* buffer, int count) {
  if (!f.open) {
    Fail(kErrNotOpen, false);
    return;
  }
  ResultCode r = WriteAll(f.handle, buffer, count);
  if (r != 0) Fail(r, false);
}

bool AtEndBinary(BinaryFile& f) {
  if (!f.open) {
    Fail(kErrNotOpen, false);
    return true;
  }
  int32_t here = 0, size = 0, back = 0;
  ResultCode r = SysSeek(f.handle, 0, kSeekCurrent, here);
  if (r == 0) r = SysSeek(f.handle, 0, kSeekEnd, size);
  if (r == 0) r = SysSeek(f.handle, here, kSeekSet, back);
  if (r != 0) {
    Fail(r, false);
    return true;
  }
  return here >= size;
}

void CloseBinary(BinaryFile& f) {
  if (!f.open) {
    Fail(kErrNotOpen, true);
    return;
  }
  f.open = false;
  ResultCode r = SysClose(f.handle);
  if (r != 0) Fail(r, true);
}

// ---- console ---------------------------------------------------------------------

void ConsoleWrite(const ShortString& text) {
  if (pending == 0 && text.len > 0) SysWriteConsole(text.ch, text.len);
}

void ConsoleLineEnd() {
  if (pending == 0) SysConsoleLineEnd();
}
