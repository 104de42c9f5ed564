// Tracked changes of formatting: a run or paragraph whose properties were
// changed keeps its former properties inside an "rPrChange" or "pPrChange"
// (and likewise for sections, tables, rows and cells), so that the change can
// be rejected. Those former properties are history, not formatting: a run
// that was bold, a paragraph that was a heading.
#pragma once

#include <cstddef>
#include <string_view>

#include "publish/xml_events.hpp"

namespace penwick::publish {

// Passes the events of a part on to `reader`, except everything inside a
// kept former state of properties (an element whose name ends in
// "PrChange").
class FormattingHistoryFilter final : public XmlHandler {
 public:
  explicit FormattingHistoryFilter(XmlHandler& reader) : reader_(reader) {}

  void start(std::string_view name, const XmlAttributes& attributes) override;
  void end(std::string_view name) override;
  void empty(std::string_view name, const XmlAttributes& attributes) override;
  void text(std::string_view text) override;

 private:
  XmlHandler& reader_;
  std::size_t skipped_depth_ = 0;  // open tags inside a former state
};

}  // namespace penwick::publish
