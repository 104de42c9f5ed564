/*
 * Forwards a part's XML events to the wrapped reader, except those inside an element whose name
 * ends in "PrChange"; a depth count, raised by that start tag and each start nested in it, decides
 * what passes.
 */
#include "publish/formatting_history.hpp"

namespace penwick::publish {
namespace {

bool is_former_state(std::string_view name) { return name.ends_with("PrChange"); }

}  // namespace

void FormattingHistoryFilter::start(std::string_view name, const XmlAttributes& attributes) {
  // Any start inside a skipped element also counts, so only its matching end tag ends the skip.
  if (skipped_depth_ > 0 || is_former_state(name)) {
    ++skipped_depth_;
    return;
  }
  reader_.start(name, attributes);
}

void FormattingHistoryFilter::end(std::string_view name) {
  if (skipped_depth_ > 0) {
    --skipped_depth_;
    return;
  }
  reader_.end(name);
}

void FormattingHistoryFilter::empty(std::string_view name, const XmlAttributes& attributes) {
  // An empty element opens nothing, so the depth does not change.
  if (skipped_depth_ > 0 || is_former_state(name)) return;
  reader_.empty(name, attributes);
}

void FormattingHistoryFilter::text(std::string_view text) {
  if (skipped_depth_ == 0) reader_.text(text);
}

}  // namespace penwick::publish
