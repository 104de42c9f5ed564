// Where the ibus daemon is found, the way ibus's own library finds it for
// GTK's module: at IBUS_ADDRESS when that is set, else at the address the
// daemon wrote into its address file, as long as the daemon the file names
// still runs. A desktop starts the daemon without an address of its own
// choosing, and a daemon started anew (a restart, a settings change, a
// crash) writes a new address into the same file: so the file is read
// again at each look-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace penwick::platform::gui {

// What ibus reads of the process's environment and machine to find its daemon.
struct IbusEnvironment {
  std::optional<std::string> address;          // IBUS_ADDRESS
  std::optional<std::string> address_file;     // IBUS_ADDRESS_FILE
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
  std::optional<std::string> display;          // DISPLAY
  std::string config_folder;                   // XDG_CONFIG_HOME, else ~/.config
  std::string machine_id;                      // /var/lib/dbus/machine-id, else /etc/machine-id

  [[nodiscard]] static IbusEnvironment current();
};

// The address file ibus uses for `environment`: IBUS_ADDRESS_FILE, else the
// file named for the machine and the display in the configuration folder.
[[nodiscard]] std::string ibus_address_file(const IbusEnvironment& environment);

// Whether the process `pid` runs.
using ProcessRuns = std::function<bool(long pid)>;

// The address the text of an address file gives; none when it names no
// address, or no daemon that `runs`.
[[nodiscard]] std::optional<std::string> address_in_file(std::string_view text, const ProcessRuns& runs);

// Where the daemon is now; none when no daemon is known to run.
using IbusLookup = std::function<std::optional<std::string>()>;
[[nodiscard]] IbusLookup ibus_lookup(const IbusEnvironment& environment);

}  // namespace penwick::platform::gui
