// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using platform::SystemError;

// Checks how a SystemError, a step name with an errno value, is filled from errno, turned into one
// line of text and printed to standard error. A failure may carry the value 0, as in the hang-up
// row, and its line then ends after the step.
TEST(SystemErrorTest, DescribesTheStepAndTheReason) {
  struct Case {
    SystemError error;
    const char* line;
  } const cases[] = {
      {{"write", ENOSPC}, "/tmp/a.log: write: No space left on device"},
      {{"poll (hang-up)", 0}, "/tmp/a.log: poll (hang-up)"},
      {{"rename", EACCES}, "/tmp/a.log: rename: Permission denied"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DescribeSystemError("/tmp/a.log", c.error), c.line);
  }
}

TEST(SystemErrorTest, ErrorFromErrnoTakesErrnoAsItStands) {
  // Set right before the call, since library calls in between could change errno.
  errno = EIO;
  const SystemError error = platform::ErrorFromErrno("read");
  EXPECT_TRUE(error.Failed());
  EXPECT_STREQ(error.step, "read");
  EXPECT_EQ(error.err, EIO);
  EXPECT_FALSE(SystemError{}.Failed());
}

TEST(SystemErrorTest, ReportsOneLineOnStandardErrorAndNothingWithoutAFailure) {
  testing::internal::CaptureStderr();
  platform::ReportSystemError("/dev/ttyUSB0", {"read", EIO});
  // Without a failure nothing may be printed, not even an empty line, because the captured text is
  // compared whole.
  platform::ReportSystemError("/dev/ttyUSB0", {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quilvane: /dev/ttyUSB0: read: Input/output error\n");
}

}  // namespace
