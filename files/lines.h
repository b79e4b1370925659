// lines.h — lines of a text file taken as the core needs them.
#ifndef KELMOOR_FILES_LINES_H
#define KELMOOR_FILES_LINES_H

#include "platform/platform.h"

ShortString NextNonEmptyLine(TextFile& file);  // checked use

#endif
