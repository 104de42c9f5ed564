// The text of a PDF file, for importing it as a manuscript: the text within
// every page's visible box (its crop box, wherever it stands), the page read
// as it stands unturned whatever its rotation, as the PDF engine reads it
// (in the page's printed lines, with words
// hyphenated at a line end joined, a piece of a line the engine misplaces
// put back where it is drawn, no space where a letter-spaced line only
// leaves its spacing, and the text of spans the engine drops put back: see
// pdf_page_text.hpp), with "\n" line ends, pages that hold text joined by a
// blank line. The engine is bound on the first call, from the library beside
// the executable only, and the outcome is kept for the life of the process:
// after a failed binding every call answers `pdf_engine_unavailable` until
// the program restarts.
//
// Calls may run on several threads at once; the engine is not safe for that,
// so each call into it, or the reading of one page's characters or of its
// objects, holds one process-wide lock (never a whole document: two
// extractions interleave).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace penwick::search {

inline constexpr std::string_view pdf_engine_unavailable = "PDF_ENGINE";
inline constexpr std::string_view pdf_locked = "PDF_LOCKED";
inline constexpr std::string_view pdf_unreadable = "PDF_READ";
inline constexpr std::string_view pdf_without_text = "PDF_NO_TEXT";

// The joined text of every page of the PDF file at `path`, read from the file
// on demand. Errors: `pdf_engine_unavailable`; `pdf_locked` when the document,
// a page or its text needs a password; `pdf_unreadable` for a file that cannot
// be opened, is not a PDF or is damaged; `pdf_without_text` when no page has
// anything but white space. Text of pages read before a failure is dropped.
[[nodiscard]] std::expected<std::string, std::string> extract_pdf_text(const std::filesystem::path& path);

// Adds one page's text to `output`: line ends made "\n", "\n" stripped from
// both ends; a page of white space only adds nothing; otherwise a blank line
// separates it from the text before it.
void append_page_text(std::string& output, std::string_view page_text);

}  // namespace penwick::search
