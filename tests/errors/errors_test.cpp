/*
 * Pins the exact texts the error helpers produce. Also checks that contain_failures turns an
 * exception thrown by its work into the error side of the answer, while passing other answers
 * through.
 */
#include "errors/errors.hpp"

#include <gtest/gtest.h>

#include <new>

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
  // The path is wrapped in double quotes, and each backslash and double quote inside is escaped
  // with a backslash.
  EXPECT_EQ(quoted_path(R"(/a\b"c)"), R"("/a\\b\"c")");
}

// Work that settles what earlier runs left must never end the command
// around it: what it throws becomes its error.
TEST(ContainedFailures, AThrowingWorkAnswersItsTextAndOtherAnswersPassUnchanged) {
  using Answer = std::expected<int, std::string>;
  // The thrown exception's text becomes the error string; a value or an error the work returns
  // comes back unchanged.
  EXPECT_EQ(contain_failures([]() -> Answer { throw std::bad_alloc(); }), Answer(std::unexpected("std::bad_alloc")));
  EXPECT_EQ(contain_failures([]() -> Answer { return 7; }), Answer(7));
  EXPECT_EQ(contain_failures([]() -> Answer { return std::unexpected("CONFLICT"); }),
            Answer(std::unexpected("CONFLICT")));
}

}  // namespace
}  // namespace penwick::errors
