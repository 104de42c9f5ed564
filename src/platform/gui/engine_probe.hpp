// The input-method daemon that GTK's module for the window talks to (ibus on
// its own bus, found where the module finds it, also once started anew or
// after the window; fcitx5 on the session bus), asked over D-Bus for a sign
// of life. Only ibus and fcitx are known; for any other module there is none.
#pragma once

#include <functional>
#include <memory>

namespace penwick::platform::gui {

class EngineProbe {
 public:
  enum class Answer { alive, gone };

  // The daemon of the module GTK uses (GTK_IM_MODULE, else GTK's setting); null for none.
  [[nodiscard]] static std::unique_ptr<EngineProbe> for_current_module();

  virtual ~EngineProbe() = default;
  // Asks once; `answer` runs on the main thread when the daemon answers or is
  // found gone, never when this probe is destroyed first.
  virtual void ask(std::function<void(Answer)> answer) = 0;
  // From the first question on, `gone` runs on the main thread whenever the
  // daemon is seen to go without being asked (its bus closes, its name loses
  // its owner), never once this probe is destroyed.
  virtual void watch(std::function<void()> gone) = 0;
};

}  // namespace penwick::platform::gui
