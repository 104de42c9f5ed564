// Content revisions: 64 lower-case hexadecimal characters, BLAKE3 of the
// bytes exactly as given. A revision names a document's bytes in every
// command, so two pieces of code must never compute it differently.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace penwick::text {

[[nodiscard]] std::string content_revision(std::string_view bytes);

// The revision of bytes that arrive in pieces (a file read in chunks): the
// same as `content_revision` of the pieces joined, without holding them.
class RevisionHasher {
 public:
  RevisionHasher();
  RevisionHasher(RevisionHasher&&) noexcept;
  RevisionHasher& operator=(RevisionHasher&&) noexcept;
  ~RevisionHasher();

  void update(std::string_view bytes);
  [[nodiscard]] std::string revision() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace penwick::text
