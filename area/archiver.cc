// archiver.cc — the places of a pass and the start of an archiver for one file: its
// arguments from its template, the settings and the places, and the start itself.
#include "area/area.h"

#include "log/log.h"
#include "files/message.h"
#include "text/toolkit.h"

// Works out the paths a pass uses, then turns an archiver entry's template into arguments and
// starts its program under limits. FindPlaces has to succeed first, because the expansion reads
// scratchDir and fdiz from the places it fills. StartArchiver gets its arguments through
// ArchiverArguments and starts nothing when they were cut. An end that WasEnded accepts leaves no
// failure text; LogLeftForLaterRun words that case instead.
bool FindPlaces(const SettingsRecord& settings, const ShortString& directory,
                const ShortString& scratchDir, bool bbs2diz, Places& places) {
  places.scratchDir = scratchDir;
  places.descriptionFile = places.fdiz = settings.DIZNAME;  // in the current directory
  places.snapshot.len = 0;
  // A false return here or below leaves places only partly filled, so the caller must not use
  // them.
  if (!JoinPath(DirectoryPart(directory), settings.FILESBBS, places.list)) return false;
  places.listFile = places.list;
  // This direction reads no snapshot, so its path stays empty and cannot make the check fail.
  if (bbs2diz) return JoinPath(scratchDir, settings.TMPNAME, places.scratchFile);
  return JoinPath(scratchDir, settings.FBBSTMPNAME, places.snapshot) &&
         JoinPath(scratchDir, settings.DIZNAME, places.scratchFile);
}

// What a program may do: every one runs for TIMELIMIT seconds at most; a dearchiver
// writes no file larger than MAXEXTRACT (an archiver rewrites whole archives).
static ChildLimits LimitsOf(const SettingsRecord& settings, bool archiver) {
  ChildLimits limits;
  limits.seconds = settings.TIMELIMIT > 0 ? settings.TIMELIMIT : 0;
  limits.fileSize = !archiver && settings.MAXEXTRACT > 0 ? settings.MAXEXTRACT : 0;
  return limits;
}

static ShortString TooLong(const ShortString& program) {
  return Str("Parameters for ") + program + Str(" too long, not started");
}

ShortString StartFailure(const ArchiverEntry& entry, ResultCode code) {
  ShortString program = From80(entry.program);
  // The one code that ResultMessage does not word, so that the text matches what StartArchiver
  // gives for cut arguments.
  return code == kErrArgumentsTooLong ? TooLong(program) : ResultMessage(code, program);
}

ResultCode StartArchiver(Run& run, const Places& places, const ArchiverEntry& entry, bool archiver,
                         const ShortString& path, int tag, ShortString& failure) {
  ShortString program = From80(entry.program);
  ArgumentList arguments;
  if (!ArchiverArguments(run.settings, places, archiver, From80(entry.parameterTemplate), path, arguments)) {
    failure = TooLong(program);
    return kErrArgumentsTooLong;
  }
  EndRunIfStopped(run.log);  // no program starts after a stop was asked for
  WriteOutLog(run.log);
  ChildLimits limits = LimitsOf(run.settings, archiver);
  ResultCode code = tag < 0 ? RunProgram(program, arguments, limits) : StartProgram(program, arguments, tag, limits);
  // A tagged child may still be running here, so its stop check is not made in this function.
  if (tag < 0) EndRunIfStopped(run.log);  // nothing of what it left is taken in
  // On success or an ended program failure keeps its old content, so read it only for other codes.
  if (code != 0 && !WasEnded(code)) failure = StartFailure(entry, code);
  return code;
}

bool WasEnded(ResultCode end) { return end == kErrTimeLimit || end == kErrStopped; }

void LogLeftForLaterRun(Run& run, const ArchiverEntry& entry, const ShortString& path, ResultCode end,
                        const ShortString& scratch) {
  ShortString program = From80(entry.program);
  // Every end but kErrTimeLimit is worded as a stop request, so pass only codes that WasEnded
  // accepts.
  LogError(run.log, end == kErrTimeLimit
                        ? program + Str(" ran past its time limit of ") +
                              NumberText(static_cast<unsigned>(run.settings.TIMELIMIT)) + Str(" s on ") + path +
                              Str(" and was ended, file left for a later run..")
                        : program + Str(" was ended on the stop request, file ") + path +
                              Str(" left for a later run.."));
  ResultCode code = Length(scratch) > 0 ? ClearScratch(scratch) : 0;
  if (code != 0) LogError(run.log, ScratchFailure(code, scratch));
}

Expansion ExpandArchiverTemplate(const SettingsRecord& settings, const Places& places, bool archiver,
                                 const ShortString& templateText, const ShortString& path) {
  Expansion e = StartExpansion(templateText);
  ShortString safePath = path;
  if (Length(path) > 0 && At(path, 1) == '-') {
    // The prefix adds two characters: a path of 253 still fits in 255, one of 254 would need 256.
    // The mark is set here because ExpandTemplate sees only the joined name, not what it lost.
    if (Length(path) + 2 > kShortCapacity) e.cut = true;
    safePath = Str(".") + CharStr(kNameSeparator) + path;
  }
  ExpandTemplate(e, safePath, Str("@File"));
  // A dearchiver gets the plain DIZNAME even when places.fdiz has been given another path.
  ExpandTemplate(e, archiver ? places.fdiz : settings.DIZNAME, Str("@FDiz"));
  ExpandTemplate(e, settings.FILESBBS, Str("@fBBS"));
  ExpandTemplate(e, places.scratchDir, Str("@tmpDir"));
  ExpandTemplate(e, settings.TMPNAME, Str("@tmpName"));
  return e;
}

bool ArchiverArguments(const SettingsRecord& settings, const Places& places, bool archiver,
                       const ShortString& templateText, const ShortString& path, ArgumentList& arguments) {
  Expansion e = ExpandArchiverTemplate(settings, places, archiver, templateText, path);
  // The arguments are filled in even after a cut, so the result must be checked before they are
  // used.
  ExpansionArguments(e, arguments);
  return !e.cut;
}
