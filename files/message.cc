// message.cc — result codes in words, for the log and the console.
#include "files/message.h"
#include "text/wording.h"

// Only the file-related codes name the file; anything unlisted is unknown. A full
// disk (101, also for a file that could not be made) names the file it stopped,
// which "unknown" would hide.
ShortString ResultMessage(ResultCode code, const ShortString& name) {
  if (kRunsMeet && code == kErrNotRegular) return Str("File ") + name + Str(" is not a regular file");
  switch (code) {
    case 0: return Str(kSuccessText);
    case 2: return Str("File ") + name + Str(" not found");
    case 3: return Str("Path to file ") + name + Str(" not found");
    case 5: return Str("Access to file ") + name + Str(" denied");
    case 6: return Str("Invalid handle");
    case 8: return Str("Not enough memory");
    case 10: return Str("Invalid environment");
    case 11: return Str("Invalid format");
    case 18: return Str("No more files");
    case kErrWrite: return Str("Disk full writing ") + name;
    default: return Str(kUnknownErrorText);
  }
}
