// Reading a PDF's text through the engine. Every call into the engine goes
// through `Calls`, which holds the engine lock for that call only; a call
// that can fail also reads the engine's last error before letting go, since
// that error is shared by the whole process.
#include "search/pdf_text.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "platform/random_access_file.hpp"
#include "search/pdf_engine.hpp"
#include "text/utf8.hpp"

namespace penwick::search {
namespace {

std::unexpected<std::string> failure(std::string_view code) { return std::unexpected(std::string(code)); }

class Calls {
 public:
  explicit Calls(const pdf::Engine& engine) : engine_(engine) {}

  [[nodiscard]] const pdf::Engine& engine() const { return engine_; }

  template <typename Result, typename... Parameters, typename... Arguments>
  Result operator()(Result (*function)(Parameters...), Arguments&&... arguments) const {
    const std::lock_guard lock(pdf::engine_lock());
    return function(std::forward<Arguments>(arguments)...);
  }

  // A call that answers null on failure, and what that failure means here.
  template <typename... Parameters, typename... Arguments>
  std::expected<void*, std::string> load(void* (*function)(Parameters...), Arguments&&... arguments) const {
    const std::lock_guard lock(pdf::engine_lock());
    if (void* handle = function(std::forward<Arguments>(arguments)...)) return handle;
    return failure(engine_.last_error() == pdf::password_error ? pdf_locked : pdf_unreadable);
  }

 private:
  const pdf::Engine& engine_;
};

// An engine handle, closed under the lock when it goes out of scope, on
// success and on failure alike.
class Closing {
 public:
  Closing(const Calls& calls, void* handle, void (*close)(void*)) : calls_(calls), handle_(handle), close_(close) {}
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;
  ~Closing() { calls_(close_, handle_); }

 private:
  const Calls& calls_;
  void* handle_;
  void (*close_)(void*);
};

// The engine pulls the bytes it needs from the open file.
int read_block(void* context, unsigned long position, unsigned char* buffer, unsigned long size) {
  const auto& file = *static_cast<const platform::RandomAccessFile*>(context);
  return file.read_at(position, std::span(buffer, size)) ? 1 : 0;
}

// A surrogate without its partner becomes U+FFFD.
std::string utf8_from_utf16(std::span<const unsigned short> units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      text::append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      text::append_utf8(text, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
  }
  return text;
}

// The text within the page's whole rectangle, in the engine's order.
std::expected<std::string, std::string> page_text(const Calls& calls, pdf::Document document, int index) {
  const pdf::Engine& engine = calls.engine();
  auto page = calls.load(engine.load_page, document, index);
  if (!page) return std::unexpected(page.error());
  const Closing page_closing(calls, *page, engine.close_page);
  auto text_page = calls.load(engine.load_text_page, *page);
  if (!text_page) return std::unexpected(text_page.error());
  const Closing text_page_closing(calls, *text_page, engine.close_text_page);

  const double width = calls(engine.page_width, *page);
  const double height = calls(engine.page_height, *page);
  const int count = calls(engine.bounded_text, *text_page, 0.0, height, width, 0.0, nullptr, 0);
  if (count <= 0) return std::string();
  // One unit more for the terminating NUL the engine writes.
  std::vector<unsigned short> units(static_cast<std::size_t>(count) + 1);
  const int copied = calls(engine.bounded_text, *text_page, 0.0, height, width, 0.0, units.data(), count + 1);
  units.resize(static_cast<std::size_t>(std::clamp(copied, 0, count)));
  return utf8_from_utf16(units);
}

std::expected<std::string, std::string> document_text(const Calls& calls, pdf::Document document) {
  const int pages = calls(calls.engine().page_count, document);
  std::string output;
  for (int index = 0; index < pages; ++index) {
    auto text = page_text(calls, document, index);
    if (!text) return std::unexpected(text.error());
    append_page_text(output, *text);
  }
  if (output.empty()) return failure(pdf_without_text);
  return output;
}

}  // namespace

std::expected<std::string, std::string> extract_pdf_text(const std::filesystem::path& path) {
  const pdf::Engine* engine = pdf::bound_engine();
  if (engine == nullptr) return failure(pdf_engine_unavailable);
  auto file = platform::RandomAccessFile::open(path);
  if (!file) return failure(pdf_unreadable);
  pdf::FileAccess access{file->size(), read_block, &*file};
  const Calls calls(*engine);
  auto document = calls.load(engine->load_custom_document, &access, "");
  if (!document) return std::unexpected(document.error());
  const Closing document_closing(calls, *document, engine->close_document);
  return document_text(calls, *document);
}

void append_page_text(std::string& output, std::string_view page_text) {
  std::string text;
  text.reserve(page_text.size());
  for (std::size_t i = 0; i < page_text.size(); ++i) {
    if (page_text[i] != '\r') {
      text += page_text[i];
    } else {
      text += '\n';
      if (i + 1 < page_text.size() && page_text[i + 1] == '\n') ++i;
    }
  }
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos) return;
  const std::string_view kept = std::string_view(text).substr(first, text.find_last_not_of('\n') - first + 1);
  if (text::trim_white_space(kept).empty()) return;
  if (!output.empty()) output += "\n\n";
  output += kept;
}

}  // namespace penwick::search
