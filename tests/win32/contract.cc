// contract.cc — the layer contract table (tests/layer_contract.h) on the Win32 layer, without
// GoogleTest: "KELLAYER.EXE contract DIR" makes the area in DIR and prints each broken promise.
#include <windows.h>

#include <string>

#include "tests/layer_contract.h"

namespace {

void Say(const std::string& text) {
  for (size_t at = 0; at < text.size(); at += kShortCapacity)
    ConsoleWrite(contract::Short(text.substr(at, kShortCapacity)));
  ConsoleLineEnd();
}

// An entry of the area, made by the system's own calls, not by the layer under test.
bool Make(const std::string& path, contract::Kind kind) {
  if (kind == contract::kDirectory) return CreateDirectoryA(path.c_str(), NULL) != 0;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  bool written = WriteFile(h, "x", 1, &done, NULL) && done == 1;
  CloseHandle(h);
  DWORD attribute = kind == contract::kHidden     ? FILE_ATTRIBUTE_HIDDEN
                    : kind == contract::kReadOnly ? FILE_ATTRIBUTE_READONLY
                                                  : FILE_ATTRIBUTE_ARCHIVE;
  return written && SetFileAttributesA(path.c_str(), attribute);
}

}  // namespace

int RunContract(const ShortString& dir) {
  const std::string area = std::string(dir.ch, dir.len) + "\\AREA";
  bool made = CreateDirectoryA(area.c_str(), NULL) != 0;
  for (const contract::AreaEntry& e : contract::kArea) made = made && Make(area + "\\" + e.name, e.kind);
  if (!made) {
    Say("cannot make the area in " + area + ": error " + std::to_string(GetLastError()));
    return 2;
  }
  // Wine run by root lets a read-only file be written: asked of the system itself.
  HANDLE probe = CreateFileA((area + "\\RO.TXT").c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
  const bool refusesWrites = probe == INVALID_HANDLE_VALUE;
  if (!refusesWrites) {
    CloseHandle(probe);
    Say("NOTE: this system lets a read-only file be written (wine run by root): those cases not run");
  }
  auto path = [&area](const std::string& rel) { return area + "\\" + rel; };
  contract::Findings found = contract::RunAll({path, refusesWrites, true});
  for (const std::string& failure : found.failures) Say("FAIL: " + failure);
  const int failed = static_cast<int>(found.failures.size());
  Say(std::to_string(found.checks - failed) + " passed, " + std::to_string(failed) + " failed");
  return failed == 0 ? 0 : 1;
}
