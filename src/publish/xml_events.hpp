// The events of an XML part as the Word document reader consumes them: start,
// end and empty-element tags by local name (the part after the first ":"),
// and text with references resolved. Comments, processing instructions, the
// declaration, the document type and CDATA markers are not reported.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace penwick::publish {

// The attributes of one tag, valid during the event only.
class XmlAttributes {
  static constexpr std::string_view prefix_declaration = "xmlns:";

 public:
  explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
  // The value of the first attribute with this local name, or none.
  [[nodiscard]] const char* find(std::string_view local_name) const;
  // Calls `visit(prefix, namespace)` for each prefix the tag declares
  // ("xmlns:prefix"), in the tag's order.
  template <typename Visit>
  void for_each_prefix_declaration(Visit visit) const {
    for (const char** pair = pairs_; *pair != nullptr; pair += 2) {
      const std::string_view name(pair[0]);
      if (name.starts_with(prefix_declaration)) visit(name.substr(prefix_declaration.size()), std::string_view(pair[1]));
    }
  }

 private:
  const char** pairs_;  // name, value, name, value, ..., null
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void empty(std::string_view name, const XmlAttributes& attributes) = 0;
  // A piece of text; one text node may arrive in several pieces.
  virtual void text(std::string_view text) = 0;
};

// Walks `xml` (UTF-8, whatever its declaration says) to its end. Errors: the
// reader's message with its line and column for text that is not well-formed
// XML (a mismatched end tag, a declared entity: nothing is ever expanded from
// a document type), or the reference error for a reference that names no
// character.
[[nodiscard]] std::expected<void, std::string> walk_xml(std::string_view xml, XmlHandler& handler);

// "<message> at line L column C".
[[nodiscard]] std::string xml_error_text(std::string_view message, unsigned long line, unsigned long column);
// "cannot resolve the reference <reference> at line L column C".
[[nodiscard]] std::string xml_escape_error_text(std::string_view reference, unsigned long line, unsigned long column);

}  // namespace penwick::publish
