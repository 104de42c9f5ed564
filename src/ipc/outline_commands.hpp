// The outline commands. `chapter_outline` lists the non-blank lines of one
// range of a document, for the revision the editor counted its positions in;
// `book_outline` summarises every document of a scope, through the cache in
// the scope root's index database. Both hold the workspace lock only while
// they resolve what they read.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/outline.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// "CONFLICT" when the document's revision is not `revision`.
[[nodiscard]] std::expected<std::vector<model::Paragraph>, std::string> chapter_outline(
    Writer& writer, const model::Item& at, std::string_view revision, std::uint64_t from, std::uint64_t to);

// Lists the scope, then finds its root's index folder (two lock spans), then
// outlines every document; the first unreadable document fails the call.
[[nodiscard]] std::expected<std::vector<model::OutlineEntry>, std::string> book_outline(Writer& writer,
                                                                                        const model::Item& at);

[[nodiscard]] Reply run_chapter_outline(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_book_outline(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
