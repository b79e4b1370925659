// template_fuzz.cc — template expansion and the arguments it gives on any input:
// they end, keep their marks consistent, and never change or split inserted values.
// Input: template, path, DIZNAME, FILESBBS, TMPDIR, TMPNAME, value, macro (NUL between).
#include "config/settings.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "fuzz_util.h"
#include "platform/cmdline.h"
#include "text/template.h"
#include "area/area.h"
#include "config/tables.h"

static Run run{};  // the run under test; static, as the fuzzer calls in again and again

using fuzz::S;
using fuzz::T;

// Characters put in by replacements only ever grow; past the end nothing is marked.
static void CheckMarks(const Expansion& e) {
  for (int pos = e.text.len + 1; pos <= 256; pos++)
    FUZZ_CHECK(((e.inserted[(pos - 1) >> 3] >> ((pos - 1) & 7)) & 1) == 0);
}

static int Unmarked(const Expansion& e) {
  int n = 0;
  for (int pos = 1; pos <= e.text.len; pos++) n += !((e.inserted[(pos - 1) >> 3] >> ((pos - 1) & 7)) & 1);
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) FreshRun(run), started = true;
  std::vector<std::string> f = fuzz::Fields(data, size, 8);
  run.settings.DIZNAME = S(f[2]);
  run.settings.FILESBBS = S(f[3]);
  run.settings.TMPDIR = S(f[4]);
  run.settings.TMPNAME = S(f[5]);
  ShortString path = S(f[1]);

  ArgumentList arguments;
  bool fits = ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, S(f[0]), path, arguments);
  FUZZ_CHECK(arguments.count <= kArgumentCapacity && Length(arguments.text) <= 255);
  // The command line built from them gives them back to a Windows child.
  char line[kCommandLineCapacity];
  FUZZ_CHECK(BuildCommandLine(arguments, line, sizeof line) >= 0);
  FUZZ_CHECK(fuzz::SplitArguments(line) == Texts(arguments));

  // One step at a time: template characters only ever go away.
  Expansion e = StartExpansion(S(f[0]));
  CheckMarks(e);
  int unmarked = Unmarked(e);
  const char* const macros[] = {"@File", "@FDiz", "@fBBS", "@tmpDir", "@tmpName"};
  const ShortString values[] = {path, run.settings.DIZNAME, run.settings.FILESBBS, run.settings.TMPDIR, run.settings.TMPNAME};
  for (int i = 0; i < 5; i++) {
    ExpandTemplate(e, values[i], Str(macros[i]));
    CheckMarks(e);
    FUZZ_CHECK(Unmarked(e) <= unmarked);
    unmarked = Unmarked(e);
  }
  Expansion raw = StartExpansion(S(f[0]));
  ExpandTemplate(raw, S(f[6]), S(f[7]));
  CheckMarks(raw);

  // A value standing alone reaches the program whole, as one argument, and so
  // does a padded one: a field's blanks separate, the value's own never.
  // (a path that begins with "-" goes in behind ".\", so it is never an option)
  ShortString argument = Length(path) > 0 && At(path, 1) == '-' ? Str(".\\") + path : path;
  ArgumentList alone;
  for (const char* templ : {"@File", "@File(200,C)", "@File(9,L)"}) {
    if (!ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, Str(templ), path, alone)) continue;
    if (Length(argument) == 0) FUZZ_CHECK(alone.count == 0);
    else FUZZ_CHECK(alone.count == 1 && Argument(alone, 1) == argument);
  }
  if (ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, Str("-x @tmpName"), path, alone)) {
    FUZZ_CHECK(alone.count == (Length(run.settings.TMPNAME) > 0 ? 2 : 1) && Argument(alone, 1) == Str("-x"));
    if (alone.count == 2) FUZZ_CHECK(Argument(alone, 2) == run.settings.TMPNAME);
  }
  // A template without macros splits as a Windows C runtime splits a command line
  // (the template as a text holds it: its first 255 characters).
  std::string templ = T(S(f[0]));
  bool lineBreak = false;
  for (size_t i = 0; i + 1 < templ.size(); i++) lineBreak |= templ[i] == '\\' && (templ[i + 1] | 32) == 'n';
  if (fits && templ.find('@') == std::string::npos && !lineBreak)
    FUZZ_CHECK(Texts(arguments) == fuzz::SplitArguments(templ));
  return 0;
}
