// single.cc — JOBS where one program runs at a time (DOS): the key is read, and every
// pass visits its files one after another.
#include "jobs/jobs.h"

int PassJobs(Run&, bool) { return 1; }
bool ImportSideBySide(Run&, const ShortString&, int, ListedNames&) { return false; }
bool UpdateSideBySide(Run&, const ShortString&, int, ListLookup&) { return false; }
