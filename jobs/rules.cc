// rules.cc — when the archivers of a pass may run side by side, and how many.
#include "jobs/jobs.h"

#include "log/log.h"
#include "text/toolkit.h"

static bool HasMacro(const ShortString& templateText, const char* macro) {
  return Pos(UpperCase866(Str(macro)), UpperCase866(templateText)) > 0;
}

// The program's name without directory and extension, in upper case.
static ShortString ProgramName(const ArchiverEntry& entry) {
  ShortString name = UpperCase866(NameOnly(From80(entry.program)));
  int dot = PosChar('.', name);
  if (dot > 0) Cut(name, dot - 1);
  return name;
}

// Whether a word of the template is an option (one "-") holding letter.
static bool HasOptionLetter(const ShortString& templateText, char letter) {
  ShortString rest = templateText;
  for (;;) {
    TrimLeadingBlanks(rest);
    if (Length(rest) == 0) return false;
    ShortString word = FirstWord(rest);
    if (Length(word) >= 2 && At(word, 1) == '-' && At(word, 2) != '-' && PosChar(letter, word) > 0)
      return true;
    Delete(rest, 1, Length(word));
  }
}

static bool HasWord(const ShortString& templateText, const char* wanted, bool prefix) {
  ShortString rest = templateText, w = Str(wanted);
  for (;;) {
    TrimLeadingBlanks(rest);
    if (Length(rest) == 0) return false;
    ShortString word = FirstWord(rest);
    if (prefix ? SameText(Copy(word, 1, Length(w)), w) : SameText(word, w)) return true;
    Delete(rest, 1, Length(word));
  }
}

bool ExtractsIntoScratch(const ArchiverEntry& entry) {
  return HasMacro(From80(entry.parameterTemplate), "@tmpDir");
}

// The description file of each archive lies in its own scratch directory, so the
// archiver must store it under its bare name: Info-ZIP zip with -j (junk paths),
// ARJ with -e (exclude paths), ARC, whose archives hold no directories, and
// 7-Zip, which stores a file named by an absolute or "./"-led path under its own
// name unless -spf asks for the path.
bool StoresBareName(const ArchiverEntry& entry) {
  ShortString templateText = From80(entry.parameterTemplate);
  if (!HasMacro(templateText, "@FDiz")) return false;
  ShortString name = ProgramName(entry);
  if (name == Str("ZIP")) return HasOptionLetter(templateText, 'j');
  if (name == Str("ARJ")) return HasWord(templateText, "-e", false);
  if (name == Str("ARC")) return true;
  if (name == Str("7Z") || name == Str("7ZA") || name == Str("7ZR"))
    return !HasWord(templateText, "-spf", true);
  return false;
}

static int32_t Jobs(const Run& run) {
  return run.settings.JOBS < kChildCapacity ? run.settings.JOBS : kChildCapacity;
}

void TellFallback(Run& run, bool bbs2diz, const ShortString& reason) {
  if (run.jobsFallbackTold[bbs2diz]) return;
  run.jobsFallbackTold[bbs2diz] = true;
  LogLine(run.log, Str("JOBS ") + NumberText(static_cast<unsigned>(Jobs(run))) + Str(": ") + reason +
                   Str(", one file at a time"));
}

static bool Fallback(Run& run, bool bbs2diz, const ShortString& reason) {
  TellFallback(run, bbs2diz, reason);
  return false;
}

static bool IsPlainName(const ShortString& name) {
  return PosChar(kNameSeparator, name) == 0 && PosChar(kDriveSeparator, name) == 0;
}

static bool TablesRunSideBySide(Run& run, bool bbs2diz) {
  // Each file's scratch names are its directory + DIZNAME or TMPNAME: names only.
  if (!IsPlainName(run.settings.DIZNAME) || !IsPlainName(run.settings.TMPNAME))
    return Fallback(run, bbs2diz, Str("DIZNAME or TMPNAME holds a directory"));
  for (KInt i = 0; i < run.dearchivers.count; ++i)
    if (!ExtractsIntoScratch(*run.dearchivers.entry[i]))
      return Fallback(run, bbs2diz, Str("DEARCHIVER ") + From80(run.dearchivers.entry[i]->program) +
                                    Str(" does not extract into @tmpDir"));
  if (!bbs2diz) return true;
  for (KInt i = 0; i < run.archivers.count; ++i)
    if (!StoresBareName(*run.archivers.entry[i]))
      return Fallback(run, bbs2diz, Str("ARCHIVER ") + From80(run.archivers.entry[i]->program) +
                                    Str(" needs the description file under its bare name"));
  return true;
}

int PassJobs(Run& run, bool bbs2diz) {
  int32_t jobs = Jobs(run);
  if (jobs <= 1 || kChildCapacity <= 1) return 1;
  // Nothing to start: the pass has no children to run side by side.
  if (run.dearchivers.count == 0 && (!bbs2diz || run.archivers.count == 0)) return 1;
  return TablesRunSideBySide(run, bbs2diz) ? static_cast<int>(jobs) : 1;
}
