// usage.cc — the answers to --help and --version, and the refusal of arguments the
// program does not take, all given before anything else is read.
#include "driver/driver.h"

#include "platform/platform.h"
#include "text/toolkit.h"

namespace {

// onError: standard error, else standard output.
void PutLine(const ShortString& text, bool onError) {
  if (onError) {
    ErrorWrite(text);
    ErrorLineEnd();
  } else {
    ConsoleWrite(text);
    ConsoleLineEnd();
  }
}

// Lines of the usage; '~' stands for the build's name separator.
const char* const kUsage[] = {
    "Usage: kelmoor                     run the sections of kelmoor.cfg",
    "       kelmoor DIRECTORY~          DIZ2BBS: descriptions into its FILES.BBS",
    "       kelmoor DIRECTORY~ -BBS2DIZ BBS2DIZ: descriptions into its archives",
    "       kelmoor --help | -h | /?    this text",
    "       kelmoor --version | -V      the version",
    "kelmoor.cfg is read from the current directory, the log is kelmoor.log",
    "there unless a SELFLOG line names another file. Any other argument",
    "beginning with - is refused: write such a directory as .~-DIR~.",
    "Exit status: 0 all work done, 1 an error was told, 2 bad arguments,",
    "N after \"Runtime error N at ...\", 128+S after a stop on signal S.",
};

// Works on a copy, so the constant table keeps its '~'. One character replaces one, so the columns
// stay aligned.
ShortString WithSeparator(const char* line) {
  ShortString text = Str(line);
  for (int i = 0; i < text.len; ++i)
    if (text.ch[i] == '~') text.ch[i] = static_cast<char>(kNameSeparator);
  return text;
}

void PutUsage(bool onError) {
  for (const char* line : kUsage) PutLine(WithSeparator(line), onError);
}

bool IsOption(const ShortString& argument) { return Length(argument) > 0 && At(argument, 1) == '-'; }

// Why the arguments are refused; empty when they are taken. The layers pass over
// empty arguments, so a third one is there exactly when ProgramArgument (3) is not empty.
ShortString ArgumentTrouble() {
  ShortString first = ProgramArgument(1), second = ProgramArgument(2), third = ProgramArgument(3);
  if (IsDirectionWord(first)) return first + Str(" comes after the directory");
  if (IsOption(first)) return Str("unknown option ") + first;
  if (Length(second) > 0 && !IsDirectionWord(second))
    return Str("the second argument can only be -BBS2DIZ, not ") + second;
  if (Length(third) > 0) return Str("one argument too many: ") + third;
  return Str("");
}

}  // namespace

bool AnswerInfoRequest(const ShortString& argument) {
  bool help = argument == Str("--help") || argument == Str("-h") || argument == Str("/?");
  bool version = argument == Str("--version") || argument == Str("-V");
  if (!help && !version) return false;
  PutLine(Str(KEL_BANNER), false);
  if (help) PutUsage(false);
  return true;
}

bool IsDirectionWord(const ShortString& argument) { return UpperCase866(argument) == Str("-BBS2DIZ"); }

bool RefuseArguments() {
  ShortString trouble = ArgumentTrouble();
  if (Length(trouble) == 0) return false;
  PutLine(Str("kelmoor: ") + trouble, true);
  PutUsage(true);
  return true;
}
