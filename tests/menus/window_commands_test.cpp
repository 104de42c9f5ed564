/*
 * Tests window_commands(), the named commands that decode a JSON payload and hand the work to a
 * WindowHost method. FakeHost records each host call as a line of text, so a test can compare the
 * whole sequence of calls at once. run looks a command up by name, parses and canonicalises the
 * payload, and returns the command's reply. The second test checks that bad arguments produce an
 * error reply and that no host call is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/window_commands.hpp"
#include "json/reader.hpp"

namespace penwick::menus {
namespace {

// Every override records the call and returns an empty expected, so from the command's side the
// host always succeeds.
struct FakeHost final : WindowHost {
  std::vector<std::string> calls;
  std::expected<void, std::string> popup_submenu(const std::string& id, double x, double y) override {
    // Coordinates are cut to int when recorded, so 40.5 is recorded as 40.
    calls.push_back("popup " + id + " " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    return {};
  }
  std::expected<void, std::string> apply_appearance(const AppearanceFlags& flags) override {
    // Only en, dark and folder appear in the record; focus and doc are not visible in host.calls.
    calls.push_back(std::string("appearance") + (flags.en ? " en" : "") + (flags.dark ? " dark" : "") +
                    (flags.folder ? " folder" : ""));
    return {};
  }
  std::expected<void, std::string> act_on_window(model::WindowAction action) override {
    // The action is recorded by its enumerator value. In declaration order minimize, fit,
    // fullscreen, close, paste, that makes fit 1 and close 3.
    calls.push_back("window " + std::to_string(static_cast<int>(action)));
    return {};
  }
};

ipc::Reply run(FakeHost& host, std::string_view name, std::string_view payload) {
  const auto commands = window_commands();
  const auto command = std::ranges::find(commands, name, &WindowCommand::name);
  EXPECT_NE(command, commands.end());
  // The parsed payload is put in canonical form before the command sees it, and the optional from
  // parse_json is dereferenced, so payload must be valid JSON.
  return command->run(host, json::canonical(*json::parse_json(payload)));
}

TEST(WindowCommands, DecodeAndHandTheWorkToTheHost) {
  FakeHost host;
  // The extra "window" key is ignored, and a successful command replies with the JSON text null.
  EXPECT_EQ(run(host, "titlebar_menu", R"({"id":"view","x":10,"y":40.5,"window":"ignored"})").body, "null");
  EXPECT_EQ(run(host, "appearance", R"({"en":true,"dark":true,"focus":false,"doc":false,"folder":true})").body,
            "null");
  EXPECT_EQ(run(host, "window_action", R"({"action":"fit"})").body, "null");
  // The one-key object form with a null payload is accepted like the plain string form.
  EXPECT_EQ(run(host, "window_action", R"({"action":{"close":null}})").body, "null");
  // Calls appear in the order the commands ran.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"popup view 10 40", "appearance en dark folder", "window 1",
                                                  "window 3"}));
}

TEST(WindowCommands, ArgumentErrorsChangeNothing) {
  FakeHost host;
  const struct {
    const char* name;
    const char* payload;
    // Only the start of the error is compared, because some messages continue past it.
    const char* error_start;
  } cases[] = {
      {"appearance", R"({"en":true,"dark":true,"focus":false,"doc":false})",
       "invalid args `folder` for command `appearance`: command appearance missing required key folder"},
      {"appearance", R"({"en":1,"dark":true,"focus":false,"doc":false,"folder":false})",
       "invalid args `en` for command `appearance`"},
      {"window_action", R"({"action":"Fit"})", "invalid args `action` for command `window_action`: unknown variant"},
      {"window_action", R"({"action":{}})", "invalid args `action` for command `window_action`"},
      {"window_action", R"({"action":{"fit":null,"close":null}})", "invalid args `action` for command `window_action`"},
      {"window_action", R"({"action":{"fit":1}})", "invalid args `action` for command `window_action`"},
      {"titlebar_menu", R"({"id":"file","x":"1","y":2})", "invalid args `x` for command `titlebar_menu`"},
  };
  // Each reply must be an error whose body begins with the expected text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const auto reply = run(host, c.name, c.payload);
    EXPECT_EQ(reply.form, ipc::Reply::Form::error);
    EXPECT_TRUE(reply.body.starts_with(c.error_start)) << reply.body;
  }
  // None of the seven bad payloads reached the host, so decoding fails before any host method is
  // called.
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace penwick::menus
