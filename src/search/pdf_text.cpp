// Reading a PDF's text through the engine. Every call into the engine goes
// through `Calls`, which holds the engine lock for that call only, except
// the reading of a page's list of characters and of its objects, which hold
// it once for the whole walk; a call that can fail also reads the engine's last error before
// letting go, since that error is shared by the whole process.
#include "search/pdf_text.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <unordered_set>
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

// One entry of the engine's list; the caller holds the engine lock.
pdf::Character character_at(const pdf::Engine& engine, pdf::TextPage text_page, int index) {
  pdf::Character c;
  c.code = static_cast<char32_t>(engine.character_code(text_page, index));
  c.made_up = engine.is_generated(text_page, index) == 1;
  // A box or origin the engine does not give stays empty, at the page's
  // corner: such a character is not on the page.
  engine.character_box(text_page, index, &c.box.left, &c.box.right, &c.box.bottom, &c.box.top);
  engine.character_origin(text_page, index, &c.x, &c.y);
  pdf::FloatRect loose{};
  if (engine.loose_character_box(text_page, index, &loose) != 0) c.loose = {loose.left, loose.bottom, loose.right, loose.top};
  pdf::Matrix matrix{};
  if (engine.character_matrix(text_page, index, &matrix) != 0) c.size = engine.font_size(text_page, index) * std::abs(matrix.d);
  return c;
}

// The engine's list of the page's characters. Its thousands of small calls
// hold the engine lock once, not once each: taking the lock for every call
// cost a tenth of a whole import.
std::vector<pdf::Character> characters_of(const pdf::Engine& engine, pdf::TextPage text_page) {
  const std::lock_guard lock(pdf::engine_lock());
  const int count = engine.count_characters(text_page);
  std::vector<pdf::Character> characters;
  characters.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) characters.push_back(character_at(engine, text_page, i));
  return characters;
}

// The text a page object's innermost marked content gives apart from its
// glyphs (ActualText), or none; the caller holds the engine lock.
std::optional<std::u16string> actual_text(const pdf::Engine& engine, pdf::PageObject object) {
  for (int index = engine.count_marks(object); index > 0; --index) {
    const pdf::Mark mark = engine.mark(object, static_cast<unsigned long>(index - 1));
    unsigned long needed = 0;
    if (mark == nullptr || engine.mark_bytes(mark, "ActualText", nullptr, 0UL, &needed) == 0) continue;
    std::string bytes(needed, '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(bytes.data());
    if (engine.mark_bytes(mark, "ActualText", buffer, static_cast<unsigned long>(bytes.size()), &needed) == 0) continue;
    bytes.resize(std::min<std::size_t>(needed, bytes.size()));
    return pdf::text_string(bytes);
  }
  return std::nullopt;
}

// The text objects of the page that give their text apart from their glyphs
// and that none of the engine's characters came from: spans the engine
// dropped. Only a page that has such objects asks which object each
// character came from. Its many small calls hold the engine lock once, as
// `characters_of` does.
std::vector<pdf::SpanText> dropped_span_texts(const pdf::Engine& engine, pdf::Page page, pdf::TextPage text_page,
                                              int count) {
  const std::lock_guard lock(pdf::engine_lock());
  std::vector<std::pair<pdf::PageObject, pdf::SpanText>> spans;
  const int objects = engine.count_objects(page);
  for (int index = 0; index < objects; ++index) {
    const pdf::PageObject object = engine.object(page, index);
    if (object == nullptr || engine.object_type(object) != pdf::text_object_type) continue;
    auto text = actual_text(engine, object);
    if (!text) continue;
    float left = 0, bottom = 0, right = 0, top = 0;
    if (engine.object_bounds(object, &left, &bottom, &right, &top) == 0) continue;
    spans.push_back({object, {{left, bottom, right, top}, std::move(*text)}});
  }
  if (spans.empty()) return {};
  std::unordered_set<pdf::PageObject> read;
  for (int i = 0; i < count; ++i) read.insert(engine.text_object(text_page, i));
  std::vector<pdf::SpanText> dropped;
  for (auto& [object, span] : spans) {
    if (!read.contains(object)) dropped.push_back(std::move(span));
  }
  return dropped;
}

// The text within the page's visible box, from the engine's characters one
// by one: their positions are what puts a misplaced piece back. The page is
// read unturned: the engine gives the characters' boxes on the page
// unturned, but orders them as the turned page shows them (a page turned
// half round reads each line's pieces backwards).
std::expected<std::string, std::string> page_text(const Calls& calls, pdf::Document document, int index) {
  const pdf::Engine& engine = calls.engine();
  auto page = calls.load(engine.load_page, document, index);
  if (!page) return std::unexpected(page.error());
  const Closing page_closing(calls, *page, engine.close_page);
  calls(engine.set_rotation, *page, 0);
  pdf::FloatRect visible{};
  if (calls(engine.page_box, *page, &visible) == 0) return failure(pdf_unreadable);
  auto text_page = calls.load(engine.load_text_page, *page);
  if (!text_page) return std::unexpected(text_page.error());
  const Closing text_page_closing(calls, *text_page, engine.close_text_page);

  std::vector<pdf::Character> characters = characters_of(engine, *text_page);
  const auto dropped = dropped_span_texts(engine, *page, *text_page, static_cast<int>(characters.size()));
  if (!dropped.empty()) characters = pdf::with_span_texts(std::move(characters), dropped);
  const pdf::Box box{visible.left, visible.bottom, visible.right, visible.top};
  return text::utf8_from_utf16(pdf::page_text(characters, box));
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
