// runerror.h — the words of the run-time error stop, written alike by every layer.
#ifndef KELMOOR_PLATFORM_RUNERROR_H
#define KELMOOR_PLATFORM_RUNERROR_H

#include <stdint.h>

enum { kRunErrorLeadCapacity = 32 };  // room RunErrorLead may take

// Puts "Runtime error N at " into out (no terminating zero) and returns its
// length; the layer adds the code location in its own form and the line end.
inline int RunErrorLead(int32_t code, char* out) {
  int n = 0;
  for (const char* p = "Runtime error "; *p; ++p) out[n++] = *p;
  uint32_t v = code < 0 ? 0u - static_cast<uint32_t>(code) : static_cast<uint32_t>(code);
  if (code < 0) out[n++] = '-';
  char digits[10];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (d > 0) out[n++] = digits[--d];
  for (const char* p = " at "; *p; ++p) out[n++] = *p;
  return n;
}

#endif
