#include "platform/gui/ibus_address.hpp"

#include <glib.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace penwick::platform::gui {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first machine id file that can be read, without the space around it;
// ibus names the file "machine-id" when there is none.
std::string read_machine_id() {
  for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    if (auto text = file_text(path)) {
      constexpr std::string_view space = " \t\n\r\f\v";
      const std::size_t first = text->find_first_not_of(space);
      if (first == std::string::npos) return {};
      return text->substr(first, text->find_last_not_of(space) - first + 1);
    }
  }
  return "machine-id";
}

// The host and number of the display, as ibus names them: a Wayland display
// wholly, on the host "unix"; an X display "host:number.screen".
std::pair<std::string, std::string> display_parts(const IbusEnvironment& environment) {
  if (environment.wayland_display) return {"unix", *environment.wayland_display};
  const std::string_view display = environment.display.value_or("");
  const std::size_t colon = display.find(':');
  std::string host(display.substr(0, colon));
  std::string number = "0";
  if (colon != std::string_view::npos) {
    const std::string_view rest = display.substr(colon + 1);
    number = std::string(rest.substr(0, rest.find('.')));
  }
  return {host.empty() ? "unix" : std::move(host), std::move(number)};
}

bool process_runs(long pid) { return pid >= 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

}  // namespace

IbusEnvironment IbusEnvironment::current() {
  return {.address = variable("IBUS_ADDRESS"),
          .address_file = variable("IBUS_ADDRESS_FILE"),
          .wayland_display = variable("WAYLAND_DISPLAY"),
          .display = variable("DISPLAY"),
          .config_folder = g_get_user_config_dir(),
          .machine_id = read_machine_id()};
}

std::string ibus_address_file(const IbusEnvironment& environment) {
  if (environment.address_file) return *environment.address_file;
  const auto [host, number] = display_parts(environment);
  return environment.config_folder + "/ibus/bus/" + environment.machine_id + "-" + host + "-" + number;
}

// The last line of each kind counts; a daemon's number is read as far as it
// is digits. A file without one names no daemon that runs.
std::optional<std::string> address_in_file(std::string_view text, const ProcessRuns& runs) {
  constexpr std::string_view address_key = "IBUS_ADDRESS=";
  constexpr std::string_view pid_key = "IBUS_DAEMON_PID=";
  std::optional<std::string> address;
  std::optional<long> pid;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(address_key)) address = line.substr(address_key.size());
    if (line.starts_with(pid_key)) pid = std::strtol(line.c_str() + pid_key.size(), nullptr, 10);
  }
  if (!address || !pid || !runs(*pid)) return std::nullopt;
  return address;
}

IbusLookup ibus_lookup(const IbusEnvironment& environment) {
  if (environment.address) return [address = *environment.address] { return std::optional<std::string>(address); };
  return [file = ibus_address_file(environment)]() -> std::optional<std::string> {
    const auto text = file_text(file);
    return text ? address_in_file(*text, process_runs) : std::nullopt;
  };
}

}  // namespace penwick::platform::gui
