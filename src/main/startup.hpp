// What the program reports about its own start: the start-up log, the fatal
// start-up box, the check of the WebKitGTK runtime and the start-up panic
// hook. After the start-up phase (ended when the event loop is ready) nothing
// is logged and no box of ours is shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace penwick::main {

namespace fs = std::filesystem;

inline constexpr std::uint64_t log_size_limit = 131'072;
inline constexpr std::string_view runtime_missing_message =
    "WebKitGTK 运行库缺失或版本过低。请安装 WebKitGTK 2.40 或更高版本后重新运行 Penwick。";

// "$XDG_STATE_HOME/Penwick/startup.log" (by default ~/.local/state); none
// when no absolute state folder is known.
[[nodiscard]] std::optional<fs::path> startup_log_path();

// "<seconds> <message>\n".
[[nodiscard]] std::string log_line(std::uint64_t seconds, std::string_view message);

// Appends one line to the start-up log; never fails visibly.
void startup_log(std::string_view message);

// "Penwick 未能启动。", the message and the log's place, joined by "\n\n".
[[nodiscard]] std::string fatal_box_text(std::string_view message);

// Logs the message, then shows the fatal start-up box (on standard error
// when there is no display) and returns once it is dismissed.
void startup_failure(std::string_view message);

// The runtime's version text, or the query's error.
using VersionQuery = std::function<std::expected<std::string, std::string>()>;

// The installed WebKitGTK library's version.
[[nodiscard]] VersionQuery installed_webkit_version();

// Usable when (major, minor) is at least (2, 40). Each component is an
// unsigned 32-bit decimal with an optional leading "+"; a missing minor
// counts as 0; anything else is not usable.
[[nodiscard]] bool webkit_version_ok(std::string_view version);

// Installs the start-up panic hook (an uncaught exception on any thread ends
// the process with exit code 101, after the fatal box during the start-up
// phase) and writes the first log lines; false (after the log lines and the
// box) when the runtime is not usable.
[[nodiscard]] bool check_runtime(const VersionQuery& query);

// The probe mode: nothing logged, nothing shown.
[[nodiscard]] bool probe_runtime(const VersionQuery& query);

// The start-up phase: on from the start of the process until the event loop
// is ready or a panic has been shown, so at most one box is ever shown.
class StartupPhase {
 public:
  void end() { active_.exchange(false); }
  // Shows `report` through `show_box` when the phase is still on, ending it
  // in the same atomic step; answers whether it did.
  bool show_panic_once(const std::string& report, const std::function<void(std::string_view)>& show_box);

 private:
  std::atomic<bool> active_{true};
};

// The process-wide phase that the terminate handler and `startup_panic` share.
[[nodiscard]] StartupPhase& startup_phase();

// "panicked at <where>" and, with a message, ":\n<message>".
[[nodiscard]] std::string panic_report(std::string_view where, std::string_view message);

// Reports a failed start as a panic: during the start-up phase (and only for
// the first one) the fatal box shows the report; the report always goes to
// standard error. Ends the process with exit code 101.
[[noreturn]] void startup_panic(std::string_view message,
                                std::source_location where = std::source_location::current());

}  // namespace penwick::main
