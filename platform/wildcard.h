// wildcard.h — DOS wildcards, for the layers that match names themselves.
#ifndef KELMOOR_PLATFORM_WILDCARD_H
#define KELMOOR_PLATFORM_WILDCARD_H

#include "text/letters.h"

// Names equal without regard to letter case (code page 866).
inline bool SameName866(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (UpperCase866Char(static_cast<unsigned char>(*a)) != UpperCase866Char(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// "*" any run, "?" one character, letters compared without case. Only the last
// "*" is ever gone back to, so a pattern of many stars takes at most
// |pattern| * |name| steps. plen: how much of the pattern counts.
inline bool MatchesWildcardRun(const char* p, int plen, const char* n) {
  const char* end = p + plen;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (p < end && *p == '*') {
      star = ++p;
      resume = n;
    } else if (p < end && (*p == '?' || UpperCase866Char(static_cast<unsigned char>(*p)) ==
                                            UpperCase866Char(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      p = star;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < end && *p == '*') ++p;
  return p == end;
}

// The whole rule: "X.*" also takes names without any dot, so "*.*" matches README.
inline bool MatchesDosPattern(const char* pattern, const char* name) {
  int plen = 0;
  while (pattern[plen]) ++plen;
  if (MatchesWildcardRun(pattern, plen, name)) return true;
  bool dotless = true;
  for (const char* c = name; *c; ++c)
    if (*c == '.') dotless = false;
  return dotless && plen >= 2 && pattern[plen - 2] == '.' && pattern[plen - 1] == '*' &&
         MatchesWildcardRun(pattern, plen - 2, name);
}

#endif
