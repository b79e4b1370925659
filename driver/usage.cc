// usage.cc — the answers to --help and --version, given before anything else is read.
#include "driver/driver.h"

#include "platform/platform.h"

namespace {

// Matches one argument against five fixed spellings and answers a match on the console, the usage
// table passing line by line through the separator replacement; the result tells the caller
// whether to end there.
void PutLine(const ShortString& text) {
  ConsoleWrite(text);
  ConsoleLineEnd();
}

// Lines of the usage; '~' stands for the build's name separator.
const char* const kUsage[] = {
    "Usage: kelmoor                     run the sections of kelmoor.cfg",
    "       kelmoor DIRECTORY~          DIZ2BBS: descriptions into its FILES.BBS",
    "       kelmoor DIRECTORY~ -BBS2DIZ BBS2DIZ: descriptions into its archives",
    "       kelmoor --help | -h | /?    this text",
    "       kelmoor --version | -V      the version",
    "kelmoor.cfg is read from the current directory, the log is kelmoor.log",
    "there unless a SELFLOG line names another file.",
    "Exit status: 0 when the run ends, N after \"Runtime error N at ...\".",
};

// Works on a copy, so the constant table keeps its '~'. One character replaces one, so the columns
// stay aligned.
ShortString WithSeparator(const char* line) {
  ShortString text = Str(line);
  for (int i = 0; i < text.len; ++i)
    if (text.ch[i] == '~') text.ch[i] = static_cast<char>(kNameSeparator);
  return text;
}

}  // namespace

// An empty argument matches nothing and gives false, so a bare start goes on to the configuration.
bool AnswerInfoRequest(const ShortString& argument) {
  bool help = argument == Str("--help") || argument == Str("-h") || argument == Str("/?");
  bool version = argument == Str("--version") || argument == Str("-V");
  if (!help && !version) return false;
  // Both requests get the banner; for --version it is the whole answer.
  PutLine(Str(KEL_BANNER));
  if (help)
    for (const char* line : kUsage) PutLine(WithSeparator(line));
  return true;
}
