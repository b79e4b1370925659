// runtime.cc — the little the compiler expects of a C library, for the DOS program.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  char* d = (char*)to;
  const char* s = (const char*)from;
  while (n--) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  char* d = (char*)to;
  const char* s = (const char*)from;
  if (d < s) {
    while (n--) *d++ = *s++;
  } else {
    while (n--) d[n] = s[n];
  }
  return to;
}

void* memset(void* to, int c, size_t n) {
  char* d = (char*)to;
  while (n--) *d++ = (char)c;
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* x = (const unsigned char*)a;
  const unsigned char* y = (const unsigned char*)b;
  for (; n; --n, ++x, ++y) {
    if (*x != *y) return *x - *y;
  }
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The program never ends through static destructors: nothing to register.
void* __dso_handle;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void __cxa_pure_virtual() {}

}
