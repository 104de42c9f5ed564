// Sections: the start-up log; the fatal box; the runtime check; panics.
#include "main/startup.hpp"

#include <charconv>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "main/identity.hpp"
#include "platform/gui/message_box.hpp"
#include "platform/known_folders.hpp"
#include "platform/log_file.hpp"

namespace penwick::main {

// ---- The start-up log ----

std::optional<fs::path> startup_log_path() {
  // With no state folder there is no log path, so startup_log writes nothing and returns quietly.
  auto state = platform::state_folder();
  if (!state) return std::nullopt;
  return *state / "Penwick" / "startup.log";
}

// For example, log_line(12, "desktop ready") gives "12 desktop ready\n", one line per message.
std::string log_line(std::uint64_t seconds, std::string_view message) {
  return std::to_string(seconds) + " " + std::string(message) + "\n";
}

void startup_log(std::string_view message) {
  const auto path = startup_log_path();
  if (!path) return;
  platform::append_log_line(*path, log_line(platform::unix_seconds_now(), message), log_size_limit);
}

// ---- The fatal box ----

std::string fatal_box_text(std::string_view message) {
  // The box names where the start-up log lives, so the writer can find the details behind the
  // message.
  return "Penwick 未能启动。\n\n" + std::string(message) + "\n\n启动日志：$XDG_STATE_HOME/Penwick/startup.log";
}

namespace {

void show_fatal_box(std::string_view message) {
  const std::string text = fatal_box_text(message);
  // When no box can be shown, the same text still reaches standard error.
  if (!platform::gui::show_error_box("Penwick", text)) std::cerr << text << '\n';
}

}  // namespace

void startup_failure(std::string_view message) {
  // The file gets the message before the box appears, so it is logged even if the box never
  // returns or fails.
  startup_log(message);
  show_fatal_box(message);
}

// ---- The runtime check ----

VersionQuery installed_webkit_version() {
  return [] { return std::expected<std::string, std::string>(platform::gui::webkit_runtime_version()); };
}

namespace {

// An unsigned 32-bit decimal with an optional leading "+".
std::optional<std::uint32_t> read_component(std::string_view text) {
  // "+40" reads as 40. "", "+", "40a" and anything past 32 bits give none, because from_chars must
  // succeed and consume all of the text.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool webkit_version_ok(std::string_view version) {
  // "2.40.1" gives major 2 and minor 40, so it passes. "2.38" fails. "3" passes with minor 0. "2."
  // fails because the empty minor cannot be read.
  const std::size_t first_dot = version.find('.');
  const auto major = read_component(version.substr(0, first_dot));
  if (!major) return false;
  std::uint32_t minor = 0;
  if (first_dot != std::string_view::npos) {
    const std::string_view rest = version.substr(first_dot + 1);
    const auto parsed = read_component(rest.substr(0, rest.find('.')));
    if (!parsed) return false;
    minor = *parsed;
  }
  return *major > 2 || (*major == 2 && minor >= 40);
}

namespace {

[[noreturn]] void on_terminate();

}  // namespace

bool check_runtime(const VersionQuery& query) {
  // This is installed before anything else runs, so any later uncaught exception reaches
  // on_terminate and its report.
  std::set_terminate(on_terminate);
  startup_log("launch " + std::string(product_version));
  const auto version = query();
  if (version && webkit_version_ok(*version)) {
    startup_log("WebKitGTK " + *version);
    return true;
  }
  // A version that was read but is too old shows as Ok, and a query that failed shows its error.
  startup_log("WebKitGTK probe: " + (version ? "Ok(\"" + *version + "\")" : "Err(" + version.error() + ")"));
  startup_failure(runtime_missing_message);
  return false;
}

// This applies the same test as check_runtime, with no log and no box; only the exit code of probe
// mode depends on it.
bool probe_runtime(const VersionQuery& query) {
  const auto version = query();
  return version && webkit_version_ok(*version);
}

// ---- Panics ----

bool StartupPhase::show_panic_once(const std::string& report,
                                   const std::function<void(std::string_view)>& show_box) {
  // The exchange clears the flag while reading it, so only the first report while the phase is
  // active shows a box.
  if (!active_.exchange(false)) return false;
  show_box(report);
  return true;
}

StartupPhase& startup_phase() {
  static StartupPhase phase;
  return phase;
}

std::string panic_report(std::string_view where, std::string_view message) {
  std::string report = "panicked at " + std::string(where);
  // With an empty message the report is just the place, for example "panicked at x.cpp:10".
  if (!message.empty()) report += ":\n" + std::string(message);
  return report;
}

void startup_panic(std::string_view message, std::source_location where) {
  const std::string report =
      panic_report(std::string(where.file_name()) + ":" + std::to_string(where.line()), message);
  startup_phase().show_panic_once(report, startup_failure);
  std::cerr << report << '\n';
  // This is the same code 101 that run_program returns when building the configuration fails.
  std::exit(101);
}

namespace {

std::string current_exception_text() {
  try {
    // The exception is rethrown only to read its what(). A non-standard exception, or none at all,
    // gives empty text.
    if (auto current = std::current_exception()) std::rethrow_exception(current);
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
  }
  return {};
}

// May run on any thread while others still work: `_Exit` ends the process
// without running destructors that those threads may be using.
void on_terminate() {
  const std::string report = panic_report("an uncaught exception", current_exception_text());
  startup_phase().show_panic_once(report, startup_failure);
  std::cerr << report << '\n';
  std::_Exit(101);
}

}  // namespace

}  // namespace penwick::main
