// posix.h — what the POSIX layer offers its start-up code and its tests beyond platform.h.
#ifndef KELMOOR_PLATFORM_POSIX_POSIX_H
#define KELMOOR_PLATFORM_POSIX_POSIX_H

#include <string>
#include <vector>

// From now on a termination, interrupt or hang-up signal asks the run to stop
// (StopRequest) instead of ending it at once; one ignored at start stays ignored.
void CatchStopSignals();

// Writes out the console's text held until its line end, or, when standard output
// is no terminal, held longer (done before a program start, a wait for a child, a
// stop and the end).
void WriteOutConsole();

// Looks whether standard output is a terminal, which then gets every line at its
// end; until this is called it is taken for one.
void SenseConsole();

// Keeps the command line for ProgramArgument (empty arguments are passed over).
void SetProgramArguments(int argc, char** argv);

// DOS wildcards, letter case ignored: "*" any run, "?" one character, and
// "X.*" also takes a name without a dot.
bool MatchesWildcards(const std::string& pattern, const std::string& name);

// The path itself when an entry of that spelling exists (or the directory
// cannot be read), else the entry of its directory whose name equals the last
// component under code page 866 upper-casing, else the path unchanged.
std::string ResolveName(const std::string& path);

#endif
