// main.cc — start-up of the OS/2 build: run the program, end the process.
#include "driver/driver.h"
#include "platform/os2/doscalls.h"
#include "platform/platform.h"

// os2.cc: from now on Ctrl+C, Ctrl+Break and a kill ask the run to stop (StopRequest).
void CatchStopSignals(OsExceptionRegistration& registration);

int main() {
  OsExceptionRegistration stop;  // registered for the whole run, on this stack
  CatchStopSignals(stop);
  int code = KelmoorMain();
  FlushOpenFiles();
  DosExit(kOsExitProcess, static_cast<uint32_t>(code));
  return code;
}
