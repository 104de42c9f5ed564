// A Markdown manuscript as a Word document (a WordprocessingML package):
// every line one paragraph, headings, title lines and rules as the
// manuscript styles see them, emphasis as bold and italic runs, and the page,
// fonts, spacing and indents of the page style, overridden per paragraph (and
// per stretch of text for the font size) by the style bands.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "model/typesetting.hpp"

namespace penwick::publish {

// The package bytes. `text` is valid UTF-8 with "\n" line ends; `styles` are
// usable for it (see typography::usable_styles); `title_starts`, ascending,
// are the UTF-16 positions of lines that are title lines. Fails only with
// `package_too_large` or a compressor's I/O error text. Characters that XML
// does not allow (controls but tab, U+FFFE, U+FFFF) are left out.
[[nodiscard]] std::expected<std::string, std::string> write_docx(std::string_view text, const model::WordStyle& style,
                                                                const model::Styles& styles,
                                                                std::span<const std::size_t> title_starts);

}  // namespace penwick::publish
