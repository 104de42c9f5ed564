// The parts of the Word package besides the document body: the fixed
// content types and relationships, and the paragraph styles.
#pragma once

#include <string>
#include <string_view>

#include "model/typesetting.hpp"
#include "word_layout/page_metrics.hpp"

namespace penwick::publish {

inline constexpr std::string_view main_namespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

[[nodiscard]] std::string_view content_types_part();
[[nodiscard]] std::string_view package_relationships_part();
[[nodiscard]] std::string_view document_relationships_part();

// "left", "center", "right" or "both".
[[nodiscard]] std::string_view justification(model::Align align);

// `word/styles.xml`: Normal and Heading1 to Heading6, and Title when the
// document has title lines.
[[nodiscard]] std::string styles_part(const word_layout::PageMetrics& metrics, model::Align align, bool with_title);

}  // namespace penwick::publish
