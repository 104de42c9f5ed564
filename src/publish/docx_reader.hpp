// Turning a Word document into the Markdown of a new manuscript: one line per
// paragraph as the document shows it (without the breaks, blanks and tabs
// that begin it; one line for paragraphs whose marks a tracked change
// deleted, and for a drop cap and its paragraph), headings 1 to 6 as "#"
// marks, bold and italic runs as "*" marks, an empty paragraph with a drawn
// bottom border as "---", breaks and tabs as characters (the blanks and tabs
// that start a line after a break as ideographic spaces, which Markdown never
// reads as code), ruby text after its base in full-width parentheses, deleted
// text left out and hidden text too (whether the run, its character style or
// its paragraph's style hides it; a paragraph whose mark is hidden as well
// leaves no line), table cells and text boxes as ordinary lines (a text box
// written in several alternative forms is read once). Everything else a
// document holds is dropped.
//
// The document is hostile input: a damaged container answers the ZIP reader's
// error, a malformed part the XML error; there is never a partial result.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace penwick::publish {

inline constexpr std::string_view missing_word_document = "Missing Word document";

// The Markdown of the document whose container bytes are given: the lines
// joined by "\n" with none after the last. Errors: the ZIP reader's, with
// `missing_word_document` when there is no "word/document.xml"; the XML
// errors of either part (a present "word/styles.xml" must be sound too).
[[nodiscard]] std::expected<std::string, std::string> docx_to_markdown(std::string_view container);

// The same for the file at `path`, read whole (the I/O error text when it
// cannot be). Takes no lock; any thread.
[[nodiscard]] std::expected<std::string, std::string> read_docx(const std::filesystem::path& path);

}  // namespace penwick::publish
