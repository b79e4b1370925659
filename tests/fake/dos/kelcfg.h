// kelcfg.h — the fake platform with the DOS build's own facts, for the core tests built a
// second time as the DOS program is (16-bit numbers, a CR alone ends a line, small tables).
#include "platform/dos/kelcfg.h"
