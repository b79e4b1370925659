// single.cc — JOBS where one program runs at a time (DOS): the key is read, and every
// pass visits its files one after another.
#include "jobs/jobs.h"

int PassJobs(bool) { return 1; }
void ForgetJobsNotices() {}
bool ImportSideBySide(const ShortString&, int, ListedNames&) { return false; }
bool UpdateSideBySide(const ShortString&, int, ListLookup&) { return false; }
