// reader.cc — kelmoor.cfg read line by line: key lines take effect in the configuration,
// the lines of the sections are handed to the caller, which runs their passes.
#include "config/reader.h"

#include "config/keys.h"
#include "config/settings.h"
#include "files/message.h"
#include "text/toolkit.h"

ResultCode OpenConfiguration(ConfigReader& reader, const ShortString& name, bool sections,
                             ShortString& trouble) {
  reader.sections = sections;
  reader.body = kNoSection;
  reader.holding = false;
  trouble.len = 0;
  ShortString first, second;
  if (kCaseSensitiveNames && CaseTwins(name, first, second)) {
    trouble = Str("Files ") + first + Str(" and ") + second +
              Str(" differ only in letter case, configuration not read..");
    return kErrAccessDenied;
  }
  AssignText(reader.file, name);
  ResultCode opened = OpenTextForReading(reader.file);
  if (kRunsMeet && opened != 0 && opened != kErrFileNotFound && opened != kErrPathNotFound) {
    // A file that is there but cannot be read is told in the log, by its name.
    ShortString message = ResultMessage(opened, name);
    if (Pos(name, message) == 0) message = message + Str(" (") + name + Str(")");
    trouble = message + Str(", configuration not read..");
  }
  return opened;
}

// false at the end of the file.
static bool ReadConfigLine(ConfigReader& reader, ConfigLine& line) {
  bool ended = AtEnd(reader.file);
  CheckFailure();
  if (ended) return false;
  line.text = ReadLine(reader.file);
  CheckFailure();
  line.cut = reader.file.cut;
  return true;
}

static bool IsHeader(const ShortString& text, const char* header) {
  return UpperCase866(text) == Str(header);
}

// A line outside the bodies: a header opens its section's body, unless the line
// ended a DIZ2BBS body (then, and after a BBS2DIZ one, "[BBS2DIZ]" is only a line);
// the line that ends a body is then taken as a key line.
static void TakeOutside(ConfigReader& reader, ConfigLine& line, unsigned char endedBody) {
  line.kind = kKeyLine;
  line.section = kNoSection;
  if (!reader.sections || endedBody == kDiz2BbsSection) return;
  if (endedBody == kNoSection && IsHeader(line.text, "[BBS2DIZ]")) line.section = kBbs2DizSection;
  else if (IsHeader(line.text, "[DIZ2BBS]")) line.section = kDiz2BbsSection;
  if (line.section == kNoSection) return;
  line.kind = kSectionHeader;
  reader.body = line.section;
  reader.ending = line;  // a body that ends with the file hands its header on
}

void NextConfigLine(ConfigReader& reader, ConfigLine& line) {
  while (reader.body != kNoSection) {
    unsigned char body = reader.body;
    if (!ReadConfigLine(reader, line)) {  // the last line read is taken as a key line too
      reader.body = kNoSection;
      line = reader.ending;
      TakeOutside(reader, line, body);
      return;
    }
    if (Length(line.text) > 0 && At(line.text, 1) == '[') {
      reader.body = kNoSection;
      TakeOutside(reader, line, body);
      return;
    }
    reader.ending = line;
    if (!IsContentLine(line.text)) continue;
    line.kind = kDirectoryLine;
    line.section = body;
    return;
  }
  if (!ReadConfigLine(reader, line)) {
    line.kind = kConfigEnd;
    return;
  }
  TakeOutside(reader, line, kNoSection);
}

void CloseConfiguration(ConfigReader& reader) {
  CloseText(reader.file);
  TakeFailure();  // a file read to its end: nothing is lost if its close fails
}

KeyLineOutcome ApplyKeyLine(Configuration& config, const ShortString& line, bool cut) {
  const KeyDefinition* key = KeyOf(line);
  if (!key) return kKeyTaken;  // no key: a comment, or a line the program does not know
  SettingsRecord& settings = config.settings;
  switch (key->kind) {
    case kTextKey: ApplyTextSetting(settings.*key->text, kShortCapacity, line); break;
    case kNumberKey: ApplyNumberSetting(settings.*key->number, line); break;
    case kLogKey:  // the rest of the line, literally; the bare key names a file SELFLOG
      settings.*key->text = AfterFirstWord(line);
      return kLogNamed;
    case kArchiverKey:  // a cut line or field would run a cut program or template
      if (cut) return kArchiverLineCut;
      if (!AddArchiverEntry(config.*key->table, line)) return kArchiverFieldLong;
      break;
    case kPatternKey: AddPattern(config.*key->list, line); break;
  }
  return kKeyTaken;
}
