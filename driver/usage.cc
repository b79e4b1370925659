// usage.cc — the answers to --help and --version, given before anything else is read.
#include "driver/driver.h"

#include "platform/platform.h"

namespace {

void PutLine(const ShortString& text) {
  ConsoleWrite(text);
  ConsoleLineEnd();
}

// Lines of the usage; '~' stands for the build's name separator.
const char* const kUsage[] = {
    "Keeps the FILES.BBS of file area directories and the FILE_ID.DIZ of their",
    "archives in step, through the archivers that kelmoor.cfg names.",
    "",
    "Usage: kelmoor                    run the [BBS2DIZ] and [DIZ2BBS] sections",
    "                                  of kelmoor.cfg",
    "       kelmoor DIRECTORY~         DIZ2BBS on one directory: descriptions",
    "                                  from the archives into its FILES.BBS",
    "       kelmoor DIRECTORY~ -BBS2DIZ",
    "                                  BBS2DIZ on one directory: descriptions",
    "                                  from its FILES.BBS into the archives",
    "       kelmoor --help | -h | /?   this text",
    "       kelmoor --version | -V     the version",
    "",
    "kelmoor.cfg is read from the current directory. The activity log is",
    "kelmoor.log there, unless a SELFLOG line of kelmoor.cfg names another file.",
    "",
    "Exit status: 0 when the run reaches its end, whatever the archivers did;",
    "N after \"Runtime error N at ...\": 2 file not found, 3 path not found,",
    "5 access denied, 101 write error, 203 memory exhausted.",
};

ShortString WithSeparator(const char* line) {
  ShortString text = Str(line);
  for (int i = 0; i < text.len; ++i)
    if (text.ch[i] == '~') text.ch[i] = static_cast<char>(kNameSeparator);
  return text;
}

}  // namespace

bool AnswerInfoRequest(const ShortString& argument) {
  bool help = argument == Str("--help") || argument == Str("-h") || argument == Str("/?");
  bool version = argument == Str("--version") || argument == Str("-V");
  if (!help && !version) return false;
  PutLine(Str(KEL_BANNER));
  if (help)
    for (const char* line : kUsage) PutLine(WithSeparator(line));
  return true;
}
