// main.cc — start-up of the OS/2 build: run the program, end the process.
#include "driver/driver.h"
#include "platform/os2/doscalls.h"
#include "platform/platform.h"

int main() {
  int code = KelmoorMain();
  FlushOpenFiles();
  DosExit(kOsExitProcess, static_cast<uint32_t>(code));
  return code;
}
