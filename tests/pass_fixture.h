// pass_fixture.h — one area on the fake platform for the tests of both passes: C:\FILES, a
// dearchiver and an archiver in C:\UTIL, a fresh run with the log's title, table lines, the starts made.
#ifndef KELMOOR_TESTS_PASS_FIXTURE_H
#define KELMOOR_TESTS_PASS_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "config/tables.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "log/log.h"
#include "tests/testutil.h"

const std::string kUnzip = "C:\\UTIL\\UNZIP.EXE";
const std::string kZip = "C:\\UTIL\\ZIP.EXE";
const std::string kList = "C:\\FILES\\FILES.BBS";

class PassTest : public ::testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  void SetUp() override {
    FreshRun(run);
    run.log.title = S("-= kelmoor =- [v0.1.W32]");
    fake::MakeDirectory("C:\\FILES");
    fake::MakeDirectory("C:\\UTIL");
    fake::PutFile(kUnzip, "MZ");
    fake::PutFile(kZip, "MZ");
  }

  // Every search the core starts it also ends (a stop ends the program instead).
  void TearDown() override {
    if (!fake::Stopped()) EXPECT_EQ(0, fake::OpenSearches()) << "searches left open";
  }

  // A line of table: program, extension, parameter template.
  static void Entry(ArchiverTable& table, const std::string& program, const std::string& ext,
                    const std::string& tmpl) {
    AddArchiverEntry(table, S("X " + program + " " + ext + " \"" + tmpl + "\""));
  }
  void Dearchiver(const std::string& ext, const std::string& tmpl = "-o @File @FDiz -d @tmpDir",
                         const std::string& program = kUnzip) {
    Entry(run.dearchivers, program, ext, tmpl);
  }

  // The programs started, one "program parameters" line each.
  static std::string RunsText() {
    std::string text;
    for (const fake::ProgramRun& run : fake::Runs()) text += run.program + " " + run.parameters + "\n";
    return text;
  }
};

#endif  // KELMOOR_TESTS_PASS_FIXTURE_H
