// What the window says by itself, in both languages, when the page, which
// would say it, cannot: while the page restarts, and when it does not answer
// a quit. The language is the one the page last chose.
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/web_window.hpp"
#include "platform/gui/window_question.hpp"

namespace penwick::main {

struct WindowText {
  std::string_view zh;
  std::string_view en;
  [[nodiscard]] std::string in(bool english) const { return std::string(english ? en : zh); }
};

inline constexpr WindowText restarting_text{"窗口正在重新启动……", "The window is restarting…"};
inline constexpr WindowText key_refused_text{"这个按键没有被接收：请等窗口恢复后再输入。",
                                             "That key was not taken: wait until the window is back to type."};
inline constexpr WindowText not_restarted_text{"窗口未能重新启动。请退出 Penwick 后重新打开。",
                                               "The window could not restart. Quit Penwick and open it again."};

inline constexpr WindowText not_responding_title{"Penwick 没有响应", "Penwick is not responding"};
inline constexpr WindowText not_responding_text{
    "窗口已超过 10 秒没有回应，尚未保存的文字可能还在其中。可以继续等待它保存；现在退出会丢失这些文字。",
    "The window has not answered for more than 10 seconds, and text not yet saved may still be in it. You can wait "
    "for it to save; quitting now loses that text."};
inline constexpr WindowText wait_answer{"继续等待(_W)", "_Wait"};
inline constexpr WindowText quit_unsaved_answer{"不保存，直接退出(_Q)", "_Quit without saving"};

[[nodiscard]] inline platform::gui::CoverTexts cover_texts(bool english) {
  return {.restarting = restarting_text.in(english),
          .key_refused = key_refused_text.in(english),
          .not_restarted = not_restarted_text.in(english)};
}

[[nodiscard]] inline platform::gui::WindowQuestion::Texts not_responding_question(bool english) {
  return {.title = not_responding_title.in(english),
          .text = not_responding_text.in(english),
          .keep = wait_answer.in(english),
          .leave = quit_unsaved_answer.in(english)};
}

}  // namespace penwick::main
