// cmdline.h — the command line of a child that splits its own (Win32, OS/2): one builder for both layers.
#ifndef KELMOOR_PLATFORM_CMDLINE_H
#define KELMOOR_PLATFORM_CMDLINE_H

#include "text/arguments.h"

// Writes the arguments, separated by one blank, so that a C runtime splitting
// by the Windows rules gets each back whole: an argument that is empty or holds
// a blank, tab, line feed, vertical tab or double quote is quoted once, with
// the backslashes before a quote and before the closing quote doubled and each
// quote escaped. A zero byte follows. Returns the length without it, or -1
// when the line and its zero need more than capacity bytes.
int BuildCommandLine(const ArgumentList& arguments, char* line, int capacity);

// Enough for any argument list: each character doubles at most, and each of
// at most 128 arguments adds two quotes and a blank (2 * 255 + 3 * 128 < 1024).
enum { kCommandLineCapacity = 1024 };

#endif
