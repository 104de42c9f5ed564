#include "errors/errors.hpp"

#include <gtest/gtest.h>

namespace penwick::errors {
namespace {

TEST(ErrorTexts, ConversionsGiveTheFixedForms) {
  EXPECT_EQ(io_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(utf8_error_text({3, 1}), "invalid utf-8 sequence of 1 bytes from index 3");
  EXPECT_EQ(utf8_error_text({5, std::nullopt}), "incomplete utf-8 byte sequence from index 5");
  EXPECT_EQ(lock_error_text(), "poisoned lock: another task failed inside");
  EXPECT_EQ(file_lock_error_text(FileLockFailure::would_block), "lock acquisition failed because the operation would block");
  EXPECT_EQ(file_lock_error_text(FileLockFailure::io_error), "lock acquisition failed due to I/O error");
  EXPECT_EQ(strip_prefix_error_text(), "prefix not found");
  EXPECT_EQ(clock_error_text(), "second time provided was later than self");
  EXPECT_EQ(quoted_path(R"(/a\b"c)"), R"("/a\\b\"c")");
}

}  // namespace
}  // namespace penwick::errors
