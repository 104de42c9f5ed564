/*
 * Filters a stream of XML events so that, of each AlternateContent, only one branch reaches the
 * wrapped reader. It keeps the depth of the tags being read, the prefix declarations made at each
 * depth, and a stack of open AlternateContent elements, each recording whether a branch was
 * already taken. A branch that is not taken is skipped by counting its nested tags in
 * skipped_depth_, without touching depth_ or the prefix stack. A Choice is taken only when every
 * prefix in its Requires value maps to a listed namespace.
 */
#include "publish/alternate_content.hpp"

#include <algorithm>
#include <array>

namespace penwick::publish {
namespace {

// Text boxes of the Word 2010 shapes, groups and canvases hold ordinary
// WordprocessingML paragraphs, which the reader takes wherever they lie.
constexpr std::array<std::string_view, 5> understood_namespaces{
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
};

constexpr std::string_view xml_spaces = " \t\r\n";

}  // namespace

void AlternateContentFilter::start(std::string_view name, const XmlAttributes& attributes) {
  // Inside a skipped branch only the nesting is counted: nothing is declared or passed on.
  if (skipped_depth_ > 0) {
    ++skipped_depth_;
    return;
  }
  // The tag is opened before the branch test, so is_branch sees the new depth, and a Choice's own
  // prefix declarations count toward its Requires.
  open(attributes);
  if (name == "AlternateContent") {
    alternates_.push_back({depth_});
  } else if (is_branch(name)) {
    // A rejected branch is closed here and then skipped; its end tag brings skipped_depth_ back to
    // zero without running close() a second time.
    if (takes_branch(name, attributes)) return;
    close();
    skipped_depth_ = 1;
  } else {
    reader_.start(name, attributes);
  }
}

void AlternateContentFilter::end(std::string_view name) {
  if (skipped_depth_ > 0) {
    --skipped_depth_;
    return;
  }
  // This is tested before close(), while depth_ still counts this tag; an AlternateContent
  // recorded its own depth when it opened.
  const bool closes_alternate = !alternates_.empty() && alternates_.back().depth == depth_;
  const bool closes_branch = is_branch(name);
  close();
  if (closes_alternate) {
    alternates_.pop_back();
  } else if (!closes_branch) {
    reader_.end(name);
  }
}

void AlternateContentFilter::empty(std::string_view name, const XmlAttributes& attributes) {
  // An empty AlternateContent has no branches, so it is dropped entirely.
  if (skipped_depth_ > 0 || name == "AlternateContent") return;
  // Opened for a moment: a Choice may declare the prefixes it requires. An
  // empty branch holds nothing, but when it is the one to read, the
  // branches after it are not.
  open(attributes);
  const bool branch = is_branch(name);
  if (branch) (void)takes_branch(name, attributes);
  close();
  if (!branch) reader_.empty(name, attributes);
}

void AlternateContentFilter::text(std::string_view text) {
  if (skipped_depth_ == 0) reader_.text(text);
}

bool AlternateContentFilter::is_branch(std::string_view name) const {
  return !alternates_.empty() && alternates_.back().depth + 1 == depth_ && (name == "Choice" || name == "Fallback");
}

bool AlternateContentFilter::takes_branch(std::string_view name, const XmlAttributes& attributes) {
  OpenAlternateContent& alternate = alternates_.back();
  // Only the first acceptable branch is taken, and every later Choice or Fallback is refused. A
  // Fallback needs no test. Example: a Choice requiring "wps", with wps declared as the Word 2010
  // shape namespace, is taken, and the Fallback after it then gets false.
  if (alternate.branch_taken) return false;
  if (name == "Choice") {
    const char* required = attributes.find("Requires");
    // A Choice without Requires tests an empty list, which understands accepts.
    if (!understands(required != nullptr ? required : "")) return false;
  }
  alternate.branch_taken = true;
  return true;
}

bool AlternateContentFilter::understands(std::string_view required_prefixes) const {
  std::size_t at = required_prefixes.find_first_not_of(xml_spaces);
  while (at != std::string_view::npos) {
    // A token ends at the next space, tab or line break, or at the end of the value.
    const std::size_t end = std::min(required_prefixes.find_first_of(xml_spaces, at), required_prefixes.size());
    const std::string* name_space = namespace_of(required_prefixes.substr(at, end - at));
    if (name_space == nullptr || std::ranges::find(understood_namespaces, *name_space) == understood_namespaces.end()) {
      return false;
    }
    at = required_prefixes.find_first_not_of(xml_spaces, end);
  }
  return true;
}

const std::string* AlternateContentFilter::namespace_of(std::string_view prefix) const {
  // The search runs from the back, so the innermost declaration of a prefix wins.
  const auto declaration = std::ranges::find(prefixes_.rbegin(), prefixes_.rend(), prefix, &PrefixDeclaration::prefix);
  return declaration != prefixes_.rend() ? &declaration->name_space : nullptr;
}

void AlternateContentFilter::open(const XmlAttributes& attributes) {
  ++depth_;
  attributes.for_each_prefix_declaration([this](std::string_view prefix, std::string_view name_space) {
    prefixes_.push_back({depth_, std::string(prefix), std::string(name_space)});
  });
}

void AlternateContentFilter::close() {
  while (!prefixes_.empty() && prefixes_.back().depth == depth_) prefixes_.pop_back();
  --depth_;
}

}  // namespace penwick::publish
