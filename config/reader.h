// reader.h — kelmoor.cfg read line by line: what each line is, for the driver to act on.
#ifndef KELMOOR_CONFIG_READER_H
#define KELMOOR_CONFIG_READER_H

#include "config/tables.h"
#include "platform/platform.h"

// What a line of kelmoor.cfg is to the run.
enum ConfigLineKind {
  kConfigEnd,        // no more lines
  kKeyLine,          // a line outside the sections' bodies: a key line, or nothing
  kSectionHeader,    // "[BBS2DIZ]" or "[DIZ2BBS]" opens a section's body
  kDirectoryLine     // a directory line of a section's body
};
enum { kNoSection, kBbs2DizSection, kDiz2BbsSection };

struct ConfigLine {
  unsigned char kind;     // ConfigLineKind
  unsigned char section;  // kSectionHeader, kDirectoryLine: which section
  bool cut;               // the line was longer than 255 characters
  ShortString text;
};

struct ConfigReader {
  TextFile file;
  bool sections;          // the bodies of the sections are read as such
  unsigned char body;     // the section whose body is being read, or kNoSection
  unsigned char ended;    // the section whose body the line held in ending ended
  bool holding;           // ending holds the line that ended a body, still to be taken
  ConfigLine ending;
};

// Opens the configuration; sections: whether its sections' bodies hold directory
// lines (only when no directory was named on the command line). 0 when the file
// opened; otherwise, unless there simply is none, trouble holds the error line.
ResultCode OpenConfiguration(ConfigReader& reader, const ShortString& name, bool sections,
                             ShortString& trouble);
// The next line and what it is; the reads are in checked use.
void NextConfigLine(ConfigReader& reader, ConfigLine& line);
void CloseConfiguration(ConfigReader& reader);

// What a key line did that the driver acts on.
enum KeyLineOutcome {
  kKeyTaken,           // a key line took effect, or the line is no key line
  kLogNamed,           // SELFLOG: the log moves to the file it names at once
  kArchiverLineCut,    // an archiver line cut at 255 characters: ignored
  kArchiverFieldLong   // an archiver line with a field beyond 80 characters: ignored
};
KeyLineOutcome ApplyKeyLine(Configuration& config, const ShortString& line, bool cut);

#endif
