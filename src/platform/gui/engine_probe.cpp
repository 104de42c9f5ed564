#include "platform/gui/engine_probe.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/gui/ibus_address.hpp"

namespace penwick::platform::gui {
namespace {

using Answer = EngineProbe::Answer;

struct Unref {
  void operator()(GCancellable* cancellable) const { g_object_unref(cancellable); }
};
using HeldCancellable = std::unique_ptr<GCancellable, Unref>;

class DbusProbe;

// One question on its way; dropped unanswered once the probe is destroyed.
struct Question {
  std::function<void(Answer)> answer;
  HeldCancellable cancellable;
  DbusProbe* probe;  // takes a connection that must be made first
};

// A reply of any kind, an error too, comes from a living daemon; a refused
// or closed connection, or a bus that knows no such name, means it is gone.
bool means_gone(const GError* error) {
  if (error == nullptr) return false;
  if (error->domain == G_IO_ERROR) return true;
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_SERVER:
      return true;
    default:
      return false;
  }
}

bool was_cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  GError* error = nullptr;
  if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) g_variant_unref(reply);
  const bool cancelled = was_cancelled(error) || g_cancellable_is_cancelled(question->cancellable.get());
  const bool gone = means_gone(error);
  if (error != nullptr) g_error_free(error);
  if (!cancelled) question->answer(gone ? Answer::gone : Answer::alive);
}

void use_connection(std::unique_ptr<Question> question, GDBusConnection* connection, GError* error);

// A daemon found gone without a word on the bus is still answered from the
// main loop, as every other answer is: never inside the window's question.
void answer_gone_later(std::unique_ptr<Question> question) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        auto* question = static_cast<Question*>(data);
        if (!g_cancellable_is_cancelled(question->cancellable.get())) question->answer(Answer::gone);
        return G_SOURCE_REMOVE;
      },
      question.release(), [](gpointer data) { delete static_cast<Question*>(data); });
}

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
  use_connection(std::unique_ptr<Question>(static_cast<Question*>(data)), connection, error);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &error);
  use_connection(std::unique_ptr<Question>(static_cast<Question*>(data)), connection, error);
}

// The daemon asked through a connection of the probe's own: ibus is a bus of
// its own, which answers the bus's methods itself; fcitx5 owns a name on the
// session bus and answers a ping.
class DbusProbe : public EngineProbe {
 public:
  struct Target {
    const char* destination;
    const char* path;
    const char* interface;
    const char* method;
    IbusLookup find_bus;  // where the daemon's own bus is now; none: the daemon is on the session bus
  };

  explicit DbusProbe(Target target) : target_(std::move(target)), cancellable_(g_cancellable_new()) {}
  ~DbusProbe() override {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    if (name_watch_ != 0) g_bus_unwatch_name(name_watch_);
    drop_connection();
  }
  DbusProbe(const DbusProbe&) = delete;
  DbusProbe& operator=(const DbusProbe&) = delete;

  void ask(std::function<void(Answer)> answer) override {
    auto question = std::make_unique<Question>(
        Question{std::move(answer), HeldCancellable(G_CANCELLABLE(g_object_ref(cancellable_))), this});
    if (connection_ != nullptr && !g_dbus_connection_is_closed(connection_)) return send(std::move(question));
    if (!target_.find_bus) {
      if (connection_ != nullptr) return answer_gone_later(std::move(question));  // the session bus itself went away
      g_bus_get(G_BUS_TYPE_SESSION, cancellable_, on_session_bus, question.release());
      return;
    }
    // Looked up anew whenever the daemon cannot be reached: one started after
    // the window, or started anew, is at an address of its own.
    const std::optional<std::string> address = target_.find_bus();
    if (!address) return answer_gone_later(std::move(question));
    g_dbus_connection_new_for_address(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_, on_connected, question.release());
  }

  void watch(std::function<void()> gone) override { gone_ = std::move(gone); }

  // No time limit: the window keeps its own patience, and a daemon that is
  // merely slow must still be seen alive when it answers.
  void send(std::unique_ptr<Question> question) {
    Question* raw = question.release();
    g_dbus_connection_call(connection_, target_.destination, target_.path, target_.interface, target_.method, nullptr,
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, raw->cancellable.get(), on_reply, raw);
  }

  // A connection made for a question becomes the probe's own, watched from
  // then on: a bus of the daemon's own closes when it goes, and on the
  // session bus its name loses its owner.
  void take_connection(GDBusConnection* connection) {
    drop_connection();
    connection_ = connection;
    if (target_.find_bus) {
      g_signal_connect(connection_, "closed", G_CALLBACK(on_closed), this);
    } else if (name_watch_ == 0) {
      name_watch_ = g_bus_watch_name_on_connection(connection_, target_.destination, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   on_name_appeared, on_name_vanished, this, nullptr);
    }
  }

 private:
  void drop_connection() {
    if (connection_ == nullptr) return;
    g_signal_handlers_disconnect_by_data(connection_, this);
    g_object_unref(std::exchange(connection_, nullptr));
  }

  void went() {
    if (gone_) gone_();
  }

  static void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) { static_cast<DbusProbe*>(data)->went(); }
  static void on_name_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    static_cast<DbusProbe*>(data)->owned_ = true;
  }
  // Also called once at the start when the name has no owner: only a name
  // that had one was lost.
  static void on_name_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* probe = static_cast<DbusProbe*>(data);
    if (std::exchange(probe->owned_, false)) probe->went();
  }

  Target target_;
  GCancellable* cancellable_;
  GDBusConnection* connection_ = nullptr;
  guint name_watch_ = 0;
  bool owned_ = false;
  std::function<void()> gone_;
};

// The question goes through the connection made for it.
void use_connection(std::unique_ptr<Question> question, GDBusConnection* connection, GError* error) {
  if (connection == nullptr) {
    const bool cancelled = was_cancelled(error) || g_cancellable_is_cancelled(question->cancellable.get());
    if (error != nullptr) g_error_free(error);
    if (!cancelled) question->answer(Answer::gone);
    return;
  }
  if (g_cancellable_is_cancelled(question->cancellable.get())) {
    g_object_unref(connection);
    return;
  }
  DbusProbe& probe = *question->probe;
  probe.take_connection(connection);
  probe.send(std::move(question));
}

std::string current_module() {
  if (const char* chosen = std::getenv("GTK_IM_MODULE"); chosen != nullptr && *chosen != '\0') return chosen;
  gchar* setting = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-im-module", &setting, nullptr);
  std::string module = setting != nullptr ? setting : "";
  g_free(setting);
  return module;
}

}  // namespace

std::unique_ptr<EngineProbe> EngineProbe::for_current_module() {
  const std::string module = current_module();
  if (module.starts_with("ibus")) {
    return std::make_unique<DbusProbe>(DbusProbe::Target{"org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "GetId",
                                                         ibus_lookup(IbusEnvironment::current())});
  }
  if (module.starts_with("fcitx")) {
    return std::make_unique<DbusProbe>(
        DbusProbe::Target{"org.fcitx.Fcitx5", "/", "org.freedesktop.DBus.Peer", "Ping", {}});
  }
  return nullptr;
}

}  // namespace penwick::platform::gui
