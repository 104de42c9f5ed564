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
#include "search/pdf_page_text.hpp"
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

pdf::Character character_at(const Calls& calls, pdf::TextPage text_page, int index) {
  const pdf::Engine& engine = calls.engine();
  pdf::Character c;
  c.code = static_cast<char32_t>(calls(engine.character_code, text_page, index));
  c.made_up = calls(engine.is_generated, text_page, index) == 1;
  // A box or origin the engine does not give stays empty, at the page's
  // corner: such a character is not on the page.
  calls(engine.character_box, text_page, index, &c.box.left, &c.box.right, &c.box.bottom, &c.box.top);
  calls(engine.character_origin, text_page, index, &c.x, &c.y);
  return c;
}

// The text within the page's whole rectangle, from the engine's characters
// one by one: their positions are what puts a misplaced piece back.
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
  const int count = calls(engine.count_characters, *text_page);
  std::vector<pdf::Character> characters;
  characters.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) characters.push_back(character_at(calls, *text_page, i));
  return text::utf8_from_utf16(pdf::page_text(characters, width, height));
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
