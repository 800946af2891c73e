/*
 * Checks that the program folder is the one holding the test_settings binary, that an override is
 * returned unchanged, and that ResetProcessState brings the real folder back.
 */
#include "settings/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/runtime/process_state.h"

namespace mavu {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderUnlessOverriddenUntilTheReset) {
  const std::string real = ExecutableFolder();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real.back(), '/');
  EXPECT_EQ(access((real + "test_settings").c_str(), X_OK), 0) << real;
  OverrideExecutableFolder("/nowhere/");
  EXPECT_EQ(ExecutableFolder(), "/nowhere/");
  ResetProcessState();
  EXPECT_EQ(ExecutableFolder(), real);
}

}  // namespace
}  // namespace mavu
