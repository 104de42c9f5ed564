// Expat reports an empty-element tag as a start and an end; the reader must
// tell it apart from a start tag, so the start handler looks at the tag's own
// bytes ("/>" at its end) in the input, which is parsed in one piece.
#include "publish/xml_events.hpp"

#include <expat.h>

#include <climits>
#include <memory>

namespace penwick::publish {
namespace {

std::string_view local_name(const char* name) {
  const std::string_view whole(name);
  const std::size_t colon = whole.find(':');
  return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

struct Walk {
  std::string_view xml;
  XmlHandler& handler;
  XML_Parser parser;
  bool closing_empty = false;  // the next end event closes an empty-element tag
  std::string refusal;         // why the walk was stopped from inside a handler
};

bool is_empty_element_tag(const Walk& walk) {
  const XML_Index start = XML_GetCurrentByteIndex(walk.parser);
  const int length = XML_GetCurrentByteCount(walk.parser);
  if (start < 0 || length < 2) return false;
  const std::size_t end = static_cast<std::size_t>(start) + static_cast<std::size_t>(length);
  return end <= walk.xml.size() && walk.xml.substr(end - 2, 2) == "/>";
}

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& walk = *static_cast<Walk*>(data);
  const XmlAttributes found(attributes);
  if (is_empty_element_tag(walk)) {
    walk.closing_empty = true;
    walk.handler.empty(local_name(name), found);
  } else {
    walk.handler.start(local_name(name), found);
  }
}

void on_end(void* data, const XML_Char* name) {
  auto& walk = *static_cast<Walk*>(data);
  if (walk.closing_empty) {
    walk.closing_empty = false;
    return;
  }
  walk.handler.end(local_name(name));
}

void on_text(void* data, const XML_Char* text, int length) {
  static_cast<Walk*>(data)->handler.text(std::string_view(text, static_cast<std::size_t>(length)));
}

// Entities declared in a document type are refused rather than expanded, so
// no part can grow itself by nesting them.
void on_entity_declaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                           const XML_Char*, const XML_Char*) {
  auto& walk = *static_cast<Walk*>(data);
  walk.refusal = "entity declarations are not supported";
  XML_StopParser(walk.parser, XML_FALSE);
}

// The reference at the error position, up to its ";" (at most 32 bytes).
std::string reference_at(const Walk& walk) {
  const XML_Index start = XML_GetCurrentByteIndex(walk.parser);
  if (start < 0 || static_cast<std::size_t>(start) >= walk.xml.size()) return "&";
  const std::string_view rest = walk.xml.substr(static_cast<std::size_t>(start), 32);
  const std::size_t semicolon = rest.find(';');
  return std::string(semicolon == std::string_view::npos ? rest : rest.substr(0, semicolon + 1));
}

std::string failure_text(const Walk& walk) {
  const unsigned long line = XML_GetCurrentLineNumber(walk.parser);
  const unsigned long column = XML_GetCurrentColumnNumber(walk.parser) + 1;
  if (!walk.refusal.empty()) return xml_error_text(walk.refusal, line, column);
  const XML_Error code = XML_GetErrorCode(walk.parser);
  if (code == XML_ERROR_UNDEFINED_ENTITY || code == XML_ERROR_BAD_CHAR_REF) {
    return xml_escape_error_text(reference_at(walk), line, column);
  }
  return xml_error_text(XML_ErrorString(code), line, column);
}

}  // namespace

const char* XmlAttributes::find(std::string_view name) const {
  for (const char** pair = pairs_; *pair != nullptr; pair += 2) {
    if (local_name(pair[0]) == name) return pair[1];
  }
  return nullptr;
}

std::expected<void, std::string> walk_xml(std::string_view xml, XmlHandler& handler) {
  // "UTF-8" here overrides whatever encoding the part declares.
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                            &XML_ParserFree);
  if (!parser) return std::unexpected(std::string("out of memory"));
  Walk walk{xml, handler, parser.get()};
  XML_SetUserData(walk.parser, &walk);
  XML_SetElementHandler(walk.parser, on_start, on_end);
  XML_SetCharacterDataHandler(walk.parser, on_text);
  XML_SetEntityDeclHandler(walk.parser, on_entity_declaration);
  // Expat counts the length in an int; a part never nears that (the ZIP
  // reader's entry limit is far below it).
  if (xml.size() > INT_MAX) return std::unexpected(xml_error_text("the part is too large", 1, 1));
  if (XML_Parse(walk.parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
    return std::unexpected(failure_text(walk));
  }
  return {};
}

std::string xml_error_text(std::string_view message, unsigned long line, unsigned long column) {
  return std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string xml_escape_error_text(std::string_view reference, unsigned long line, unsigned long column) {
  return xml_error_text("cannot resolve the reference " + std::string(reference), line, column);
}

}  // namespace penwick::publish
