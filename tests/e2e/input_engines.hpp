// Input methods for the window tests, each on a session bus of its own so
// that no desktop's daemon (or another test's) takes part: ibus with the
// Pinyin engine Debian ships, fcitx5 with its Pinyin, and ibus without an
// engine (keys pass through the daemon; the small test engine
// pinyin_engine.py composes on demand). The program reaches the chosen one
// through GTK's input-method module with `environment()`: ibus at an address
// the tests choose, or as on a desktop, where the program is told no address
// and finds the one the daemon wrote into its configuration folder. Every
// process started here ends with the object, the engine processes its daemon
// started included.
#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::e2e {

enum class Engine {
  ibus_keys,       // ibus, no engine: keys pass unchanged until use_test_pinyin()
  ibus_libpinyin,  // ibus with ibus-libpinyin
  fcitx5_pinyin,   // fcitx5 with the Pinyin of fcitx5-chinese-addons
};

// The Pinyin engines writers use, for tests that run one table of cases through each.
inline constexpr std::array real_pinyin_engines{Engine::ibus_libpinyin, Engine::fcitx5_pinyin};

// "ibus_libpinyin", "fcitx5_pinyin", "ibus_keys": usable in test names.
[[nodiscard]] std::string_view engine_name(Engine engine);
// The same, or "no_input_method" for keys typed without one.
[[nodiscard]] std::string input_method_name(const std::optional<Engine>& engine);
void PrintTo(Engine engine, std::ostream* out);

// A daemon started as a desktop starts it, for a program whose
// configuration folder (its XDG_CONFIG_HOME) is `program_config`: ibus at an
// address of its own, new at each start, which it writes into its address
// file there; fcitx5 reads its profile there.
struct AsOnADesktop {
  enum class Start {
    with_the_engine,  // before the program, as the desktop's session starts it
    later,            // by start_daemon(), after the program
  };
  std::filesystem::path program_config;
  Start start = Start::with_the_engine;
};

class InputEngine {
 public:
  // Starts the bus and the daemon in `folder` (made when missing), waits
  // until the daemon answers and, for a Pinyin engine, until it is the
  // engine of every input context. A failure to start fails the test.
  InputEngine(Engine engine, const std::filesystem::path& folder);
  // The same, the daemon started as a desktop starts it.
  InputEngine(Engine engine, const std::filesystem::path& folder, AsOnADesktop desktop);
  ~InputEngine();
  InputEngine(const InputEngine&) = delete;
  InputEngine& operator=(const InputEngine&) = delete;

  // What the program needs in its environment to type through the engine.
  [[nodiscard]] std::vector<std::string> environment() const;
  // Sends `signal_number` to the daemon the program's input-method module
  // talks to (ibus-daemon or fcitx5), if it was started.
  void signal_daemon(int signal_number) const;
  // What the daemon wrote (fcitx5 logs what it loads and every failure).
  [[nodiscard]] std::filesystem::path daemon_log() const;
  void stop() const;
  void resume() const;
  // Starts the daemon left for later, and waits as the constructor does.
  void start_daemon();
  // Starts the daemon anew after it was killed, as a desktop would, and
  // waits until it answers.
  void restart();
  // From now on lower-case letters compose through pinyin_engine.py: "ni " gives 你 (ibus only).
  void use_test_pinyin();

 private:
  void open_session_bus();
  void start_ibus();
  void start_fcitx5();
  // IBUS_ADDRESS and IBUS_ADDRESS_FILE, unless ibus is found as on a desktop.
  [[nodiscard]] std::vector<std::string> fixed_ibus_address() const;
  // Whether ibus's address file names the daemon `daemon_` (as on a desktop).
  [[nodiscard]] bool address_file_names_daemon() const;
  pid_t start(std::vector<std::string> arguments) const;
  [[nodiscard]] std::vector<std::string> base_environment() const;
  // Where the ibus daemon writes its address, and the program's module
  // watches for a daemon started anew, as in a desktop's configuration folder.
  [[nodiscard]] std::filesystem::path address_file() const { return folder_ / "ibus-address"; }
  [[nodiscard]] std::string with_environment(const std::string& command_line) const;

  Engine engine_;
  std::filesystem::path folder_;
  std::filesystem::path config_;  // the daemon's XDG_CONFIG_HOME
  bool as_on_a_desktop_ = false;
  std::string session_bus_;
  std::string ibus_address_;  // when not as on a desktop
  pid_t bus_ = -1;
  pid_t daemon_ = -1;
  pid_t test_engine_ = -1;
};

}  // namespace penwick::e2e
