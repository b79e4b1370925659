// config_fuzz.cc — ReadConfiguration over any kelmoor.cfg on the fake disk,
// with a small file area the sections can name and archivers that answer.
#include <string>

#include "config/settings.h"
#include "driver/driver.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "fuzz_util.h"

static Run run{};  // the run under test; static, as the fuzzer calls in again and again

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshRun(run);
  fake::MakeDirectory("C:\\FILES");
  fake::MakeDirectory("C:\\TMP");
  fake::MakeDirectory("C:\\UTIL");
  fake::PutFile("C:\\UTIL\\PKZIP.EXE", "MZ");
  fake::PutFile("C:\\UTIL\\PKUNZIP.EXE", "MZ");
  fake::PutFile("C:\\FILES\\ARC.ZIP", "PK");
  fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
  fake::PutFile("C:\\FILES\\files.bbs", "ARC.ZIP       An archive\r\n              second line\r\nOLD.ARJ   gone\r\n");
  // A program leaves a description file where its line's last word asks for
  // one, for NEW.ZIP only, so archives with and without one are both met.
  fake::OnRun([](const std::string& program, const std::string& parameters) -> ResultCode {
    if (!fake::HasFile(program)) return 2;
    if (parameters.find("NEW.ZIP") == std::string::npos) return 0;
    size_t at = parameters.rfind(' ');
    std::string target = at == std::string::npos ? parameters : parameters.substr(at + 1);
    std::string name = target;
    std::string upper = target.substr(0, 7);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper == "C:\\TMP\\") name = target.substr(7);
    if (!name.empty() && name.find_first_of("\\:\"") == std::string::npos)
      fake::PutFile(target, "From the archive\r\n  more\r\n");
    return 0;
  });
  fake::PutFile("kelmoor.cfg", std::string(reinterpret_cast<const char*>(data), size));
  fake::RunGuarded([] { ReadConfiguration(run); });
  FreshRun(run);  // gives back every table block (leaks show under the sanitizer)
  return 0;
}
