// main.cc — start-up of the native build: keep the command line, run, exit with the result.
#include "driver/driver.h"
#include "platform/posix/posix.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  CatchStopSignals();
  SenseConsole();
  int code = KelmoorMain();
  WriteOutConsole();
  return code;
}
