// tprog.h — small helpers for the DOS test programs that stand in for archivers.
#ifndef KELMOOR_TESTS_DOS_TPROG_H
#define KELMOOR_TESTS_DOS_TPROG_H

#include "platform/dos/dos.h"
#include "platform/sys.h"

void FlushOpenFiles() {}  // the test programs keep no text files
void RecordStop(const char*, int32_t) {}

inline ShortString Z(const char* t) {
  ShortString s;
  s.len = 0;
  while (*t && s.len < 255) s.ch[s.len++] = *t++;
  return s;
}

inline void Put(ShortString& s, const char* t, int n) {
  for (int i = 0; i < n && s.len < 255; ++i) s.ch[s.len++] = t[i];
}
inline void Put(ShortString& s, const char* t) { while (*t && s.len < 255) s.ch[s.len++] = *t++; }
inline void Put(ShortString& s, const ShortString& t) { Put(s, t.ch, t.len); }

inline void PutHex(ShortString& s, unsigned v, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    unsigned d = (v >> (4 * i)) & 15;
    char c = (char)(d < 10 ? '0' + d : 'A' + d - 10);
    Put(s, &c, 1);
  }
}

inline unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The whole file into buffer; -1 when it cannot be opened.
inline int32_t ReadAll(const ShortString& name, char* buffer, int32_t capacity) {
  SysHandle h;
  if (SysOpen(name, kSysRead, h) != 0) return -1;
  int32_t done = 0;
  SysRead(h, buffer, capacity, done);
  SysClose(h);
  return done;
}

// Appends bytes to a file, creating it when missing.
inline void AppendFile(const ShortString& name, const char* data, int32_t count) {
  SysHandle h;
  if (SysOpen(name, kSysUpdate, h) != 0 && SysOpen(name, kSysCreate, h) != 0) return;
  int32_t at, done;
  SysSeek(h, 0, kSeekEnd, at);
  SysWrite(h, data, count, done);
  SysClose(h);
}

inline void WriteFile(const ShortString& name, const char* data, int32_t count) {
  SysHandle h;
  if (SysOpen(name, kSysCreate, h) != 0) return;
  int32_t done;
  SysWrite(h, data, count, done);
  SysClose(h);
}

#endif
