/*
 * Turns the three window commands into ipc replies. Each decodes its named arguments, hands them
 * to the WindowHost, and answers JSON null on success or an error reply carrying the decoder's or
 * the host's message. window_commands exposes them as a static table of names and function
 * pointers.
 */
#include "menus/window_commands.hpp"

#include <array>

#include "ipc/arguments.hpp"
#include "json/codecs.hpp"

namespace penwick::menus {
namespace {

// On success the reply is the JSON text "null". On failure the host's message becomes the error.
ipc::Reply null_or_error(const std::expected<void, std::string>& done) {
  return done ? ipc::json_reply("null") : ipc::error_reply(done.error());
}

ipc::Reply run_titlebar_menu(WindowHost& host, const json::Value& arguments) {
  // The arguments are read as id, x and y in that order. A decode failure replies at once, before
  // the host is called.
  auto decoded = ipc::decode_arguments<ipc::StringArgument, json::F64, json::F64>(arguments, "titlebar_menu",
                                                                                   {"id", "x", "y"});
  if (!decoded) return ipc::error_reply(decoded.error());
  const auto& [id, x, y] = *decoded;
  return null_or_error(host.popup_submenu(id, x, y));
}

ipc::Reply run_appearance(WindowHost& host, const json::Value& arguments) {
  using ipc::BoolArgument;
  auto decoded = ipc::decode_arguments<BoolArgument, BoolArgument, BoolArgument, BoolArgument, BoolArgument>(
      arguments, "appearance", {"en", "dark", "focus", "doc", "folder"});
  if (!decoded) return ipc::error_reply(decoded.error());
  const auto& [en, dark, focus, doc, folder] = *decoded;
  // The flags are passed by position in AppearanceFlags member order: en, dark, focus, doc,
  // folder.
  return null_or_error(host.apply_appearance({en, dark, focus, doc, folder}));
}

ipc::Reply run_window_action(WindowHost& host, const json::Value& arguments) {
  auto decoded = ipc::decode_arguments<model::WindowActionCodec>(arguments, "window_action", {"action"});
  if (!decoded) return ipc::error_reply(decoded.error());
  return null_or_error(host.act_on_window(std::get<0>(*decoded)));
}

}  // namespace

std::span<const WindowCommand> window_commands() {
  // Being static, the table outlives every call, so the span returned never dangles.
  static constexpr std::array table{
      WindowCommand{"titlebar_menu", run_titlebar_menu},
      WindowCommand{"appearance", run_appearance},
      WindowCommand{"window_action", run_window_action},
  };
  return table;
}

}  // namespace penwick::menus
