// One walk over the styles part gathers each style's own settings and what it
// is based on; the hiding of every style is then settled along those chains
// once, so that the document walk looks each style up in one step.
#include "publish/docx_styles.hpp"

#include <vector>

#include "publish/formatting_history.hpp"

namespace penwick::publish {
namespace {

constexpr int deepest_outline_level = 5;  // outline levels count from 0

// `text` as an unsigned decimal number (digits only, one optional leading
// "+", leading zeros allowed) when it is at most `largest`.
std::optional<int> decimal_at_most(std::string_view text, int largest) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > largest) return std::nullopt;
  }
  return value;
}

// Only ASCII letters matter: every character that full lower-casing turns
// into one of the prefix's letters or a digit is ASCII already.
std::string folded_style_name(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == ' ' || c == '_') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

// A style as the part defines it, before the chains are followed.
struct StyleDefinition {
  std::string based_on;  // empty for none
  RunStyle own;
};
using Definitions = std::unordered_map<std::string, StyleDefinition>;

class StylesWalk final : public XmlHandler {
 public:
  DocxStyles::Levels levels;
  Definitions definitions;
  std::string default_paragraph_style;

  void start(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "style") {
      // No paragraph, run or style can name a style without an id: it
      // defines nothing, so that no chain and no default ever reaches it.
      const char* id = attributes.find("styleId");
      style_id_ = id != nullptr ? id : "";
      if (style_id_.empty()) return;
      definitions.try_emplace(style_id_);
      if (is_default_paragraph_style(attributes)) default_paragraph_style = style_id_;
    } else if (name == "rPr") {
      in_run_properties_ = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "style") {
      style_id_.clear();
    } else if (name == "rPr") {
      in_run_properties_ = false;
    }
  }
  // Outside a style (the document's defaults, the latent styles) nothing
  // is a setting of one.
  void empty(std::string_view name, const XmlAttributes& attributes) override {
    if (style_id_.empty()) return;
    const char* value = attributes.find("val");
    if (name == "name") {
      if (const int level = style_heading_level(value != nullptr ? value : ""); level > 0) levels[style_id_] = level;
    } else if (name == "outlineLvl" && value != nullptr) {
      if (const auto outline = decimal_at_most(value, deepest_outline_level)) levels[style_id_] = *outline + 1;
    } else {
      add_own_setting(name, value, attributes);
    }
  }
  void text(std::string_view) override {}

 private:
  void add_own_setting(std::string_view name, const char* value, const XmlAttributes& attributes) {
    StyleDefinition& style = definitions[style_id_];
    if (name == "basedOn") {
      style.based_on = value != nullptr ? value : "";
    } else if (!in_run_properties_) {
      return;
    } else if (name == "b") {
      style.own.bold = switched_on(attributes);
    } else if (name == "i") {
      style.own.italic = switched_on(attributes);
    } else if (name == "vanish") {
      style.own.hidden = switched_on(attributes);
    }
  }

  static bool is_default_paragraph_style(const XmlAttributes& attributes) {
    const char* type = attributes.find("type");
    const char* is_default = attributes.find("default");
    return type != nullptr && std::string_view(type) == "paragraph" && is_default != nullptr && !says_off(is_default);
  }

  // Empty outside a style and in one without an id.
  std::string style_id_;
  bool in_run_properties_ = false;
};

// The hiding of the style `id` with its chain followed. Every style walked
// on the way is settled in `settled` with it, and a chain stops at a style
// settled already: so each style is walked once, however long or many the
// chains. A chain ends at a style based on none; one that comes back to a
// style, or names one the part does not define, sets nothing.
std::optional<bool> settled_hiding(const Definitions& definitions, const std::string& id,
                                   std::unordered_map<std::string, std::optional<bool>>& settled) {
  std::vector<const std::string*> walked;
  std::optional<bool> hidden;
  for (const std::string* at = &id;;) {
    if (const auto done = settled.find(*at); done != settled.end()) {
      hidden = done->second;
      break;
    }
    const auto defined = definitions.find(*at);
    if (defined == definitions.end()) break;
    if (defined->second.own.hidden) {
      hidden = defined->second.own.hidden;
      break;
    }
    // Met again on this walk, the chain loops: it sets nothing.
    settled.emplace(*at, std::nullopt);
    walked.push_back(at);
    if (defined->second.based_on.empty()) break;
    at = &defined->second.based_on;
  }
  for (const std::string* style : walked) settled[*style] = hidden;
  return hidden;
}

DocxStyles::RunStyles settled_styles(const Definitions& definitions) {
  std::unordered_map<std::string, std::optional<bool>> hiding;
  DocxStyles::RunStyles styles;
  for (const auto& [id, definition] : definitions) {
    styles.emplace(id, RunStyle{.bold = definition.own.bold,
                                .italic = definition.own.italic,
                                .hidden = settled_hiding(definitions, id, hiding)});
  }
  return styles;
}

}  // namespace

int style_heading_level(std::string_view name) {
  const std::string folded = folded_style_name(name);
  std::string_view rest = folded;
  if (rest.starts_with("heading")) {
    rest.remove_prefix(std::string_view("heading").size());
  } else if (rest.starts_with("标题")) {
    rest.remove_prefix(std::string_view("标题").size());
  } else {
    return 0;
  }
  const auto level = decimal_at_most(rest, deepest_heading);
  return level.value_or(0);
}

bool says_off(const char* value) {
  return value != nullptr && (std::string_view(value) == "false" || std::string_view(value) == "off" ||
                              std::string_view(value) == "0");
}

bool switched_on(const XmlAttributes& attributes) { return !says_off(attributes.find("val")); }

int DocxStyles::heading_level(const std::string& id) const {
  const auto known = levels_.find(id);
  return known != levels_.end() ? known->second : style_heading_level(id);
}

RunStyle DocxStyles::run_style(const char* id) const {
  if (id == nullptr) return {};
  const auto known = run_styles_.find(id);
  return known != run_styles_.end() ? known->second : RunStyle{};
}

std::optional<bool> DocxStyles::paragraph_hiding(const char* id) const {
  if (id != nullptr) {
    if (const auto known = run_styles_.find(id); known != run_styles_.end()) return known->second.hidden;
  }
  const auto fallback = run_styles_.find(default_paragraph_style_);
  return fallback != run_styles_.end() ? fallback->second.hidden : std::nullopt;
}

std::expected<DocxStyles, std::string> read_docx_styles(std::string_view part) {
  StylesWalk walk;
  FormattingHistoryFilter current_styles(walk);
  if (auto walked = walk_xml(part, current_styles); !walked) return std::unexpected(walked.error());
  return DocxStyles(std::move(walk.levels), settled_styles(walk.definitions), std::move(walk.default_paragraph_style));
}

}  // namespace penwick::publish
