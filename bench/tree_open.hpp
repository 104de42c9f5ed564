// Opening a manuscript by a click on its tree row, timed in the page: from the
// click to the request that reads the manuscript (once `note_reads` has run)
// and to the next frame after its caret shows.
#pragma once

#include <string>
#include <string_view>

#include "harness.hpp"

namespace penwick::bench {

// Notes when the page asks for a manuscript's text; run once before timing.
inline constexpr std::string_view note_reads = R"(
  const send = window.fetch;
  window.fetch = (url, options) => {
    if (String(url).includes('read_document') && window.readAt === null) window.readAt = performance.now();
    return send(url, options);
  };
  return null;
)";

struct Opening {
  double to_read = 0;  // meaningless unless `note_reads` has run
  double to_caret = 0;
};

inline Opening open_by_tree(e2e::AppRun& app, const std::string& name, const std::string& first_line) {
  const std::string open = R"(
    window.readAt = null;
    const started = performance.now();
    document.querySelector('[data-tree-rel="' + ')" + name + R"(' + '"]').click();
    await new Promise(resolve => {
      const check = () => {
        const content = document.querySelector('.cm-content');
        if (content && content.textContent.startsWith(')" + first_line + R"(') && document.querySelector('.cm-cursor')) resolve();
        else requestAnimationFrame(check);
      };
      check();
    });
    await new Promise(requestAnimationFrame);
    return [window.readAt - started, performance.now() - started];
  )";
  const auto times = app.eval_value(open);
  return {times.items()[0].number(), times.items()[1].number()};
}

}  // namespace penwick::bench
