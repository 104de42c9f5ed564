// Markup compatibility in Word parts: an AlternateContent element holds the
// same content more than once, as Choices that need newer vocabularies
// (named by their "Requires" prefixes) and a Fallback for readers that know
// none of them. Word and other writers put every text box there twice, so a
// reader that took every branch would import its text twice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "publish/xml_events.hpp"

namespace penwick::publish {

// Passes the events of a part on to `reader`, but of each AlternateContent
// only one branch: the first Choice whose required namespaces are all among
// those the reader turns into text (WordprocessingML, and the Word 2010
// shapes, groups and canvases whose text boxes hold its paragraphs), else
// the Fallback, else nothing. The AlternateContent, Choice and Fallback tags
// themselves never reach `reader`. A required prefix that no enclosing tag
// declares is not understood.
class AlternateContentFilter final : public XmlHandler {
 public:
  explicit AlternateContentFilter(XmlHandler& reader) : reader_(reader) {}

  void start(std::string_view name, const XmlAttributes& attributes) override;
  void end(std::string_view name) override;
  void empty(std::string_view name, const XmlAttributes& attributes) override;
  void text(std::string_view text) override;

 private:
  struct PrefixDeclaration {
    std::size_t depth;
    std::string prefix;
    std::string name_space;
  };
  struct OpenAlternateContent {
    std::size_t depth;
    bool branch_taken = false;
  };

  // Whether the tag just opened at `depth_` is a branch of the innermost
  // AlternateContent, and if so whether it is the one to read.
  [[nodiscard]] bool is_branch(std::string_view name) const;
  [[nodiscard]] bool takes_branch(std::string_view name, const XmlAttributes& attributes);
  [[nodiscard]] bool understands(std::string_view required_prefixes) const;
  [[nodiscard]] const std::string* namespace_of(std::string_view prefix) const;
  void open(const XmlAttributes& attributes);
  void close();

  XmlHandler& reader_;
  std::size_t depth_ = 0;              // open tags that are read
  std::size_t skipped_depth_ = 0;      // open tags inside a branch not taken
  std::vector<PrefixDeclaration> prefixes_;
  std::vector<OpenAlternateContent> alternates_;
};

}  // namespace penwick::publish
