// driver.cc — the run: banner, command line, configuration, one pass, the end of the log.
#include "driver/driver.h"

#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "diz2bbs/diz2bbs.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "text/toolkit.h"

ShortString CommandLineDirectory{};

int KelmoorMain() {
  if (AnswerInfoRequest(ProgramArgument(1))) return 0;  // no configuration, no log
  DefaultSettings();
  ForgetJobsNotices();
  Log.configuration = Settings.ConfigFileName;
  Log.title = Str(KEL_BANNER);
  Log.unavailable = true;
  Log.holding = false;
  CommandLineDirectory = ProgramArgument(1);
  ReadConfiguration();  // a missing configuration leaves the defaults
  if (!IsLogOpen(Log)) OpenLog(Log, Settings.SELFLOG);
  if (ProgramArgumentCut(1)) {  // cut, it would name another directory
    LogError(Log, Str("Path too long, directory left alone: ") + CommandLineDirectory);
  } else if (Length(CommandLineDirectory) != 0) {
    if (UpperCase866(ProgramArgument(2)) == Str("-BBS2DIZ"))
      Bbs2DizPass(CommandLineDirectory);
    else
      Diz2BbsPass(CommandLineDirectory);
  }
  CloseLog(Log);
  return 0;
}
