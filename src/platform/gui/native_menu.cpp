// Sections: accelerator texts; building the GTK menus; the About box; pop-ups.
#include "platform/gui/native_menu.hpp"

#include <gtk/gtk.h>

#include <cctype>
#include <map>
#include <sstream>

#include "platform/gui/native_window.hpp"

namespace penwick::platform::gui {

// ---- Accelerator texts ----

bool parse_accelerator(const std::string& text, Accelerator& out) {
  // Splits the text on '+': every piece but the last must be a modifier, and the last names the
  // key. For example, "CmdOrCtrl+Shift+S" gives Control and Shift with the keyval of 's'. `out` is
  // written only when the whole text parses.
  Accelerator parsed;
  std::stringstream parts(text);
  std::string part;
  std::vector<std::string> pieces;
  while (std::getline(parts, part, '+')) pieces.push_back(part);
  // An empty text yields no pieces from getline and is refused here.
  if (pieces.empty()) return false;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (pieces[i] == "CmdOrCtrl" || pieces[i] == "Ctrl") {
      parsed.modifiers |= GDK_CONTROL_MASK;
    } else if (pieces[i] == "Shift") {
      parsed.modifiers |= GDK_SHIFT_MASK;
    } else if (pieces[i] == "Alt") {
      parsed.modifiers |= GDK_MOD1_MASK;
    } else {
      return false;
    }
  }
  const std::string& key = pieces.back();
  if (key == "Comma") {
    parsed.key = GDK_KEY_comma;
  } else if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    parsed.key = gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(key[0]))));
  } else {
    // Any other key goes by its GDK name, such as "F5" or "Delete". An unknown name gives
    // GDK_KEY_VoidSymbol, which the check below refuses.
    parsed.key = gdk_keyval_from_name(key.c_str());
  }
  if (parsed.key == 0 || parsed.key == GDK_KEY_VoidSymbol) return false;
  out = parsed;
  return true;
}

// ---- Building the GTK menus ----

struct InstalledMenu::Native {
  // The window whose accelerator group and native widget the menus use.
  WebWindow* window = nullptr;
  GtkAccelGroup* accelerators = nullptr;
  // Each top-level entry's menu, keyed by that entry's id. Each holds a reference taken in install
  // and dropped in the destructor.
  std::map<std::string, GtkWidget*> top;  // id -> its GtkMenu
  // Kept so the destructor can disconnect each one from the shared group before it lets go of the
  // group.
  std::vector<GClosure*> closures;        // connected to `accelerators`
  std::function<void(const std::string&)> chosen;
  AboutInfo about;
  // Set only while a pop-up is open. finish_popup takes it out before calling it, so it runs at
  // most once for each pop-up.
  std::function<void()> closed;  // of the pop-up that is open
};

namespace {

// Allocated for each signal connection or accelerator closure, and freed by delete_item_action
// when that connection or closure is released.
struct ItemAction {
  InstalledMenu::Native* menu;
  std::string id;
};

void delete_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

// Does not block: any response destroys the dialog, so nothing here waits for it.
void show_about(InstalledMenu::Native& menu) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(about, menu.about.name.c_str());
  gtk_about_dialog_set_version(about, menu.about.version.c_str());
  gtk_about_dialog_set_copyright(about, menu.about.credits.c_str());
  // The first default window icon becomes the logo. Only the list is freed, because the icons
  // belong to GTK.
  if (GList* icons = gtk_window_get_default_icon_list()) {
    gtk_about_dialog_set_logo(about, GDK_PIXBUF(icons->data));
    g_list_free(icons);
  } else {
    gtk_about_dialog_set_logo_icon_name(about, nullptr);
  }
  // The dialog is made transient for the window only while the window still has its native widget.
  if (GtkWidget* owner = menu.window->native().window) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(owner));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// The editing commands act on the text as typed so far: after the keys before them.
void run_after_input(WebWindow& window, WebWindow::Editing command) {
  window.after_input([&window, command] { window.run_editing_command(command); });
}

// Only About and the four editing kinds act here. Any other kind does nothing.
void perform_standard(InstalledMenu::Native& menu, NativeMenuItem::Kind kind) {
  switch (kind) {
    case NativeMenuItem::Kind::about: show_about(menu); break;
    case NativeMenuItem::Kind::cut: run_after_input(*menu.window, WebWindow::Editing::cut); break;
    case NativeMenuItem::Kind::copy: run_after_input(*menu.window, WebWindow::Editing::copy); break;
    case NativeMenuItem::Kind::paste: run_after_input(*menu.window, WebWindow::Editing::paste); break;
    case NativeMenuItem::Kind::select_all: run_after_input(*menu.window, WebWindow::Editing::select_all); break;
    default: break;
  }
}

struct StandardAction {
  InstalledMenu::Native* menu;
  NativeMenuItem::Kind kind;
};

// Connected after a check item's initial mark is set, so building a menu
// never counts as a choice of the user.
void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<ItemAction*>(data);
  action->menu->chosen(action->id);
}

void on_standard_activate(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<StandardAction*>(data);
  perform_standard(*action->menu, action->kind);
}

// Returning TRUE tells GTK the key was handled, so it goes no further.
gboolean on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  auto* action = static_cast<ItemAction*>(data);
  action->menu->chosen(action->id);
  return TRUE;
}

const char* standard_label_fallback(NativeMenuItem::Kind kind) {
  switch (kind) {
    case NativeMenuItem::Kind::cut: return "Cut";
    case NativeMenuItem::Kind::copy: return "Copy";
    case NativeMenuItem::Kind::paste: return "Paste";
    case NativeMenuItem::Kind::select_all: return "Select All";
    default: return "";
  }
}

// The shell's own shortcuts of the standard editing items, shown in the menu;
// the page's editor handles these keys itself.
const char* standard_accelerator(NativeMenuItem::Kind kind) {
  switch (kind) {
    case NativeMenuItem::Kind::cut: return "Ctrl+X";
    case NativeMenuItem::Kind::copy: return "Ctrl+C";
    case NativeMenuItem::Kind::paste: return "Ctrl+V";
    case NativeMenuItem::Kind::select_all: return "Ctrl+A";
    default: return "";
  }
}

void show_accelerator(GtkWidget* item, const std::string& text) {
  Accelerator accelerator;
  // Only the label text changes. An empty or unparsable text leaves the item showing no shortcut.
  if (text.empty() || !parse_accelerator(text, accelerator)) return;
  if (auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item)))) {
    gtk_accel_label_set_accel(label, accelerator.key, static_cast<GdkModifierType>(accelerator.modifiers));
  }
}

GtkWidget* build_menu(InstalledMenu::Native& menu, const std::vector<NativeMenuItem>& items);

// Separators return early, without sensitivity, signal or accelerator.
GtkWidget* build_item(InstalledMenu::Native& menu, const NativeMenuItem& entry) {
  using Kind = NativeMenuItem::Kind;
  GtkWidget* item = nullptr;
  switch (entry.kind) {
    case Kind::separator:
      return gtk_separator_menu_item_new();
    case Kind::submenu:
      item = gtk_menu_item_new_with_label(entry.label.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(menu, entry.items));
      break;
    case Kind::check:
      item = gtk_check_menu_item_new_with_label(entry.label.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
      break;
    default:
      item = gtk_menu_item_new_with_label(entry.label.empty() ? standard_label_fallback(entry.kind)
                                                              : entry.label.c_str());
      break;
  }
  gtk_widget_set_sensitive(item, entry.enabled);
  if (entry.kind == Kind::normal || entry.kind == Kind::check) {
    // Each item gets its own ItemAction, freed together with its signal connection.
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemAction{&menu, entry.id},
                          delete_item_action, GConnectFlags{});
    show_accelerator(item, entry.accelerator);
    Accelerator accelerator;
    // A disabled item still shows its shortcut on the label, but the key is not bound to it. The
    // closure owns a second ItemAction of its own.
    if (entry.enabled && !entry.accelerator.empty() && parse_accelerator(entry.accelerator, accelerator)) {
      GClosure* closure = g_cclosure_new(G_CALLBACK(on_accelerator), new ItemAction{&menu, entry.id},
                                         delete_item_action);
      gtk_accel_group_connect(menu.accelerators, accelerator.key, static_cast<GdkModifierType>(accelerator.modifiers),
                              GTK_ACCEL_VISIBLE, closure);
      // Kept so the destructor can disconnect it, because the group is shared with the window and
      // outlives the menu only by its reference count.
      menu.closures.push_back(closure);
    }
  } else if (entry.kind != Kind::submenu) {
    g_signal_connect_data(
        item, "activate", G_CALLBACK(on_standard_activate), new StandardAction{&menu, entry.kind},
        [](gpointer data, GClosure*) { delete static_cast<StandardAction*>(data); }, GConnectFlags{});
    show_accelerator(item, standard_accelerator(entry.kind));
  }
  return item;
}

// Recurses through build_item for submenus, so a nested menu is built before its parent item is
// appended.
GtkWidget* build_menu(InstalledMenu::Native& menu, const std::vector<NativeMenuItem>& items) {
  GtkWidget* gtk_menu = gtk_menu_new();
  for (const NativeMenuItem& entry : items) gtk_menu_shell_append(GTK_MENU_SHELL(gtk_menu), build_item(menu, entry));
  // Showing every child now means a pop-up only has to show the menu itself.
  gtk_widget_show_all(gtk_menu);
  return gtk_menu;
}

// ---- Pop-ups ----

gboolean finish_popup(gpointer data) {
  // Called from the idle callback and also directly. Because `closed` is exchanged out first,
  // repeated calls do nothing, and a callback that opens a new pop-up can set a fresh one.
  auto* menu = static_cast<InstalledMenu::Native*>(data);
  if (auto closed = std::exchange(menu->closed, nullptr)) closed();
  return G_SOURCE_REMOVE;
}

// The chosen item's activate signal comes after "deactivate": answering from
// an idle callback lets its event reach the page first.
void on_popup_deactivate(GtkMenuShell*, gpointer data) { g_idle_add(finish_popup, data); }

}  // namespace

InstalledMenu::InstalledMenu(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// The closures are disconnected before the group reference is dropped. Each menu is destroyed,
// then the reference from g_object_ref_sink is released.
InstalledMenu::~InstalledMenu() {
  for (GClosure* closure : native_->closures) gtk_accel_group_disconnect(native_->accelerators, closure);
  g_object_unref(native_->accelerators);
  for (auto& [id, gtk_menu] : native_->top) {
    gtk_widget_destroy(gtk_menu);
    g_object_unref(gtk_menu);
  }
  // A pop-up still open is answered now, so whoever waits on `closed` is not left without a reply.
  if (native_->closed) finish_popup(native_.get());
  // A queued finish_popup may still point here; let it find nothing to do.
  while (g_idle_remove_by_data(native_.get())) {
  }
}

// Fails only when the window is gone. Each top-level entry's submenu becomes a pop-up menu under
// that entry's id, and the entry's own label is not used.
std::expected<std::unique_ptr<InstalledMenu>, std::string> InstalledMenu::install(
    WebWindow& window, const std::vector<NativeMenuItem>& top, AboutInfo about,
    std::function<void(const std::string&)> chosen) {
  if (!window.exists()) return std::unexpected("the window is gone");
  auto native = std::make_unique<Native>();
  native->window = &window;
  // Our own references: the window may be destroyed before the menu.
  native->accelerators = GTK_ACCEL_GROUP(g_object_ref(window.native().accelerators));
  native->chosen = std::move(chosen);
  native->about = std::move(about);
  for (const NativeMenuItem& submenu : top) {
    // Sinking the floating reference makes this menu owned here until the destructor, whether or
    // not GTK keeps it too.
    GtkWidget* gtk_menu = GTK_WIDGET(g_object_ref_sink(build_menu(*native, submenu.items)));
    // Attaching ties the menu to the window's widget, which GTK uses as the pop-up's parent.
    gtk_menu_attach_to_widget(GTK_MENU(gtk_menu), window.native().window, nullptr);
    // Every deactivation, including a dismissal without a choice, schedules finish_popup. That is
    // how `closed` learns the pop-up ended.
    g_signal_connect(gtk_menu, "deactivate", G_CALLBACK(on_popup_deactivate), native.get());
    native->top.emplace(submenu.id, gtk_menu);
  }
  return std::unique_ptr<InstalledMenu>(new InstalledMenu(std::move(native)));
}

// Returns false for an unknown id or a window without its native widget, and `closed` is not
// called then. Otherwise `closed` runs once, when the menu closes or at once if it could not show.
bool InstalledMenu::popup(const std::string& id, double x, double y, std::function<void()> closed) {
  const auto found = native_->top.find(id);
  GtkWidget* window = native_->window->native().window;
  if (found == native_->top.end() || window == nullptr) return false;
  // A previous pop-up still awaiting its answer is answered first, so its callback is not
  // overwritten unanswered.
  if (native_->closed) finish_popup(native_.get());
  native_->closed = std::move(closed);
  // Rounds each coordinate to the nearest pixel. For example, x = 10.6 gives 11 and x = 10.4 gives
  // 10. Both gravities being north-west puts the menu's top-left corner at that 1x1 point.
  const GdkRectangle anchor{static_cast<int>(x + 0.5), static_cast<int>(y + 0.5), 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(found->second), gtk_widget_get_window(window), &anchor, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
  // If GTK could not map the menu (no pointer grab, for example), no deactivate will follow.
  if (!gtk_widget_get_visible(found->second)) {
    finish_popup(native_.get());  // the pop-up could not be shown: answer now
  }
  return true;
}

}  // namespace penwick::platform::gui
