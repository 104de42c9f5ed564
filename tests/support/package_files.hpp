// Reading a written package back with Debian's own tools: `unzip` for the
// archive and its parts, `pandoc` for the document as a reader sees it.
#pragma once

#include <string>
#include <string_view>

#include "support/test_support.hpp"

namespace penwick::testing {

class PackageFile {
 public:
  explicit PackageFile(std::string_view bytes);

  // Whether `unzip -t` finds every entry whole.
  [[nodiscard]] bool passes_unzip_test() const;
  // One part's bytes, as `unzip -p` gives them.
  [[nodiscard]] std::string part(std::string_view name) const;
  // The document as `pandoc -f docx -t plain` reads it.
  [[nodiscard]] std::string pandoc_plain() const;

 private:
  TempFolder folder_;
  fs::path path_;
};

}  // namespace penwick::testing
