// driver.cc — the run: banner, command line, configuration and its sections, one pass,
// the end of the log.
#include "driver/driver.h"

#include "bbs2diz/bbs2diz.h"
#include "config/reader.h"
#include "diz2bbs/diz2bbs.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "text/toolkit.h"

// Static, both: they keep the DOS stack small.
static Run TheRun{};
static ConfigReader Reader{};

static void OpenLogIfClosed(Run& run) {
  if (!IsLogOpen(run.log)) OpenLog(run.log, run.settings.SELFLOG);
}

static void RunPass(Run& run, bool bbs2diz, const ShortString& directory) {
  if (bbs2diz) Bbs2DizPass(run, directory);
  else Diz2BbsPass(run, directory);
}

static void TakeKeyLine(Run& run, const ConfigLine& line) {
  FinishPasses();  // the files in flight go as the configuration stood for them
  switch (ApplyKeyLine(run, line.text, line.cut)) {
    case kKeyTaken: break;
    case kLogNamed: OpenLog(run.log, run.settings.SELFLOG); break;
    case kArchiverLineCut:
      LogError(run.log, Str("Line longer than 255 characters, ignored: ") + line.text);
      break;
    case kArchiverFieldLong:
      LogError(run.log, Str("Field longer than 80 characters, line ignored: ") + line.text);
      break;
  }
}

ResultCode ReadConfiguration(Run& run) {
  ShortString trouble;
  // Sections run only when no directory was named on the command line.
  ResultCode opened = OpenConfiguration(Reader, run.settings.ConfigFileName,
                                        Length(run.commandLineDirectory) == 0, trouble);
  if (Length(trouble) > 0) {
    OpenLogIfClosed(run);  // the error line goes into the log
    LogError(run.log, trouble);
  }
  if (opened != 0) return opened;  // the run goes on with the defaults
  ConfigLine line;
  for (NextConfigLine(Reader, line); line.kind != kConfigEnd; NextConfigLine(Reader, line)) {
    switch (line.kind) {
      case kKeyLine: TakeKeyLine(run, line); break;
      case kSectionHeader:
        FinishPasses();
        OpenLogIfClosed(run);
        break;
      case kDirectoryLine:
        if (line.cut) {  // cut, it would name another directory
          FinishPasses();
          LogError(run.log, Str("Path too long, directory left alone: ") + line.text);
        } else {
          RunPass(run, line.section == kBbs2DizSection, line.text);
        }
        break;
    }
  }
  FinishPasses();
  CloseConfiguration(Reader);
  return 0;
}

int KelmoorMain() {
  if (AnswerInfoRequest(ProgramArgument(1))) return kExitDone;  // no configuration, no log
  if (RefuseArguments()) return kExitBadArguments;              // nor here
  Run& run = TheRun;
  StartRun(run);
  StartQueue();
  run.log.title = Str(KEL_BANNER);
  run.commandLineDirectory = ProgramArgument(1);
  ReadConfiguration(run);  // a missing configuration leaves the defaults
  OpenLogIfClosed(run);
  const ShortString& directory = run.commandLineDirectory;
  if (ProgramArgumentCut(1))  // cut, it would name another directory
    LogError(run.log, Str("Path too long, directory left alone: ") + directory);
  else if (Length(directory) != 0)
    RunPass(run, IsDirectionWord(ProgramArgument(2)), directory);
  FinishPasses();
  CloseJobs(run);
  CloseLog(run.log);
  return run.log.errorTold ? kExitErrorTold : kExitDone;
}
