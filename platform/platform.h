// platform.h — every service the portable core asks of its operating system, in two parts:
// platform/port.h, what each port writes (platform/<build>/ and the tests' stand-in), and
// platform/files.h, what platform/files.cc gives every port on top of platform/sys.h.
// The core includes this header only.
#ifndef KELMOOR_PLATFORM_PLATFORM_H
#define KELMOOR_PLATFORM_PLATFORM_H

#include "platform/files.h"
#include "platform/port.h"

#endif
