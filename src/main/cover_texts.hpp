// What the window shows by itself while its page restarts, in both
// languages: the page, which would say it, is what is gone.
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/web_window.hpp"

namespace penwick::main {

struct CoverText {
  std::string_view zh;
  std::string_view en;
  [[nodiscard]] std::string in(bool english) const { return std::string(english ? en : zh); }
};

inline constexpr CoverText restarting_text{"窗口正在重新启动，随后将重新打开文稿……",
                                           "The window is restarting and will reopen the manuscript in a moment…"};
inline constexpr CoverText key_refused_text{"这个按键没有被接收：请等窗口恢复后再输入。",
                                            "That key was not taken: wait until the window is back to type."};
inline constexpr CoverText not_restarted_text{"窗口未能重新启动。请退出 Penwick 后重新打开。",
                                              "The window could not restart. Quit Penwick and open it again."};

[[nodiscard]] inline platform::gui::CoverTexts cover_texts(bool english) {
  return {.restarting = restarting_text.in(english),
          .key_refused = key_refused_text.in(english),
          .not_restarted = not_restarted_text.in(english)};
}

}  // namespace penwick::main
