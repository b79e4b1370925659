// posix.h — what the POSIX layer offers its start-up code and its tests beyond platform.h.
#ifndef KELMOOR_PLATFORM_POSIX_POSIX_H
#define KELMOOR_PLATFORM_POSIX_POSIX_H

#include <string>
#include <vector>

// Keeps the command line for ProgramArgument (empty arguments are passed over).
void SetProgramArguments(int argc, char** argv);

// The arguments a parameter line gives a started program, split as the C
// runtime of a Win32 child splits its command line.
std::vector<std::string> SplitParameterLine(const std::string& line);

// DOS wildcards, letter case ignored: "*" any run, "?" one character, and
// "X.*" also takes a name without a dot.
bool MatchesWildcards(const std::string& pattern, const std::string& name);

// The path itself when an entry of that spelling exists (or the directory
// cannot be read), else the entry of its directory whose name equals the last
// component under code page 866 upper-casing, else the path unchanged.
std::string ResolveName(const std::string& path);

#endif
