// slm-invoke-fake installing into a folder that a program runs from: a copy
// of the fake installer stands in for the product, started by the test beside
// the program under test, not by it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_folder.h"
#include "tests/windows/backend/support.h"

namespace slm::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class InUseTest : public ::testing::Test {
 protected:
  fs::path dir() const { return scratch_.path() / L"salt marsh"; }
  fs::path record() const { return scratch_.path() / L"record.txt"; }

  static void copy_program(const fs::path& program, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::copy_file(program, at);
  }

  // The answer of one install into dir() by `setup`.
  json install(const fs::path& setup = build_file(SLM_INVOKE_FAKE)) {
    const json request = {{"cmd", "install"}, {"args", {{"dir", path_text(dir())}}}};
    const ProgramRun run = run_program(setup, request.dump() + "\n");
    EXPECT_EQ(run.exit_code, 0u);
    if (run.lines.size() != 1) return "no answer";
    return json::parse(run.lines[0], nullptr, false);
  }

  ScratchFolder scratch_;
  ScopedVariable record_{L"SLM_FAKE_RECORD", record().native()};
};

// From the folder itself and from a folder inside it: nothing is started and
// the line names the program; once it has ended, the same install goes ahead.
TEST_F(InUseTest, ProductRunningFromTheFolderHoldsTheInstallUntilItEnds) {
  for (const fs::path& at : {dir() / L"desktop.exe", dir() / L"bin" / L"tools" / L"Helper.exe"}) {
    SCOPED_TRACE(path_text(at));
    fs::remove_all(dir());
    copy_program(build_file(SLM_RECORDER), at);
    StandInProduct product(at);
    ASSERT_TRUE(product.started());
    EXPECT_EQ(install(),
              json({{"err", "in use: salt marsh is running (" + path_text(at.filename()) +
                                "); close it, then try again"}}));
    EXPECT_FALSE(fs::exists(record())) << "no inner installer ran";

    ASSERT_TRUE(product.end());
    EXPECT_EQ(install(), json({{"ok", nullptr}}));
    EXPECT_TRUE(fs::exists(record()));
    fs::remove(record());
  }
}

// A program in a folder whose name only begins like the install folder's is
// another folder's.
TEST_F(InUseTest, ProgramOfAFolderNamedAlikeDoesNotCount) {
  const fs::path other = scratch_.path() / L"salt marsh 2" / L"x.exe";
  copy_program(build_file(SLM_RECORDER), other);
  StandInProduct product(other);
  ASSERT_TRUE(product.started());
  EXPECT_EQ(install(), json({{"ok", nullptr}}));
}

// The setup itself may run from the folder it installs into.
TEST_F(InUseTest, SetupStartedFromInsideTheFolderStillInstalls) {
  const fs::path setup = dir() / L"setup" / L"slm-invoke-fake.exe";
  copy_program(build_file(SLM_INVOKE_FAKE), setup);
  EXPECT_EQ(install(setup), json({{"ok", nullptr}}));
  EXPECT_TRUE(fs::exists(record()));
}

}  // namespace
}  // namespace slm::test
