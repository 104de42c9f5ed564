// The application as the end-to-end tests run it: the product's start with
// two additions, a control socket (path in PENWICK_TEST_SOCKET) through which
// the test driver runs script in the page, and with PENWICK_TEST_FAIL_AT_START
// an uncaught exception once the window exists. The product program has no
// such doors. Frames on the socket are "<length>\n<bytes>"; a request is the
// body of an async function, an answer "+" and the JSON of its result or "-"
// and the error's text.
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "main/shell.hpp"
#include "platform/gui/web_window.hpp"

namespace {

using penwick::platform::gui::WebWindow;

struct Connection {
  GSocketConnection* connection;
  WebWindow* window;
  std::string buffer;
};

void write_frame(GSocketConnection* connection, const std::string& payload) {
  const std::string frame = std::to_string(payload.size()) + "\n" + payload;
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, frame.data(), frame.size(), nullptr, nullptr, nullptr);
}

void read_next(Connection* state);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* state = static_cast<Connection*>(data);
  auto* chunk = static_cast<char*>(g_object_get_data(source, "penwick-chunk"));
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  if (read <= 0) {
    g_object_unref(state->connection);
    delete state;
    return;
  }
  state->buffer.append(chunk, static_cast<std::size_t>(read));
  for (;;) {
    const std::size_t newline = state->buffer.find('\n');
    if (newline == std::string::npos) break;
    const std::size_t length = std::stoul(state->buffer.substr(0, newline));
    if (state->buffer.size() < newline + 1 + length) break;
    std::string body = state->buffer.substr(newline + 1, length);
    state->buffer.erase(0, newline + 1 + length);
    GSocketConnection* connection = G_SOCKET_CONNECTION(g_object_ref(state->connection));
    state->window->call_page_function(body, [connection](std::expected<std::string, std::string> answer) {
      write_frame(connection, answer ? "+" + *answer : "-" + answer.error());
      g_object_unref(connection);
    });
  }
  read_next(state);
}

void read_next(Connection* state) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(state->connection));
  auto* chunk = static_cast<char*>(g_object_get_data(G_OBJECT(in), "penwick-chunk"));
  if (chunk == nullptr) {
    chunk = static_cast<char*>(g_malloc(65536));
    g_object_set_data_full(G_OBJECT(in), "penwick-chunk", chunk, g_free);
  }
  g_input_stream_read_async(in, chunk, 65536, G_PRIORITY_DEFAULT, nullptr, on_read, state);
}

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* state = new Connection{G_SOCKET_CONNECTION(g_object_ref(connection)), static_cast<WebWindow*>(data), {}};
  read_next(state);
  return TRUE;
}

void open_control_socket(WebWindow& window) {
  const char* path = std::getenv("PENWICK_TEST_SOCKET");
  if (path == nullptr) return;
  GSocketService* service = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(path);
  g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                                nullptr, nullptr, nullptr);
  g_object_unref(address);
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), &window);
  g_socket_service_start(service);
}

}  // namespace

int main(int argc, char** argv) {
  penwick::main::StartOptions options;
  options.on_window_created = [](WebWindow& window) {
    open_control_socket(window);
    // A failure nobody catches while the program is still starting.
    if (std::getenv("PENWICK_TEST_FAIL_AT_START") != nullptr) throw std::runtime_error("failed on purpose");
  };
  options.console_to_stdout = true;
  if (const char* version = std::getenv("PENWICK_TEST_RUNTIME_VERSION")) {
    options.version_query = [text = std::string(version)] { return std::expected<std::string, std::string>(text); };
  }
  return penwick::main::run_program(argc, argv, options);
}
