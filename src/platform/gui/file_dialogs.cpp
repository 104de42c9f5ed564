/*
 * Builds a native GTK file chooser from a FileDialogRequest and reports the outcome through a
 * callback. show_file_dialog sets the action, start folder, multiple selection, overwrite
 * confirmation and a filter whose patterns match any letter case, then shows the dialog and
 * returns at once. A heap-allocated PendingDialog carries the dialog and `done` to on_response,
 * which takes ownership of it. on_response gathers filenames only on acceptance, destroys and
 * releases the dialog, and then calls `done`, with an empty list when nothing was accepted.
 */
#include "platform/gui/file_dialogs.hpp"

#include <gtk/gtk.h>

#include <cctype>

#include "platform/gui/native_window.hpp"

namespace penwick::platform::gui {
namespace {

// GTK's glob patterns are case-sensitive: "md" becomes "*.[mM][dD]".
std::string any_case_pattern(const std::string& extension) {
  // Characters other than letters are copied as they are: "tar.gz" gives
  // "*.[tT][aA][rR].[gG][zZ]".
  std::string pattern = "*.";
  for (char c : extension) {
    // The byte goes through unsigned char because std::isalpha is undefined for negative values
    // other than EOF, which a char above 127 can be.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(byte));
      pattern += static_cast<char>(std::toupper(byte));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Lives from show_file_dialog until on_response deletes it, and holds the reference that
// gtk_file_chooser_native_new returned.
struct PendingDialog {
  GtkFileChooserNative* dialog;
  std::function<void(std::vector<std::filesystem::path>)> done;
};

std::vector<std::filesystem::path> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  // The list and each string in it are newly allocated; each string is freed once copied into a
  // path, then the list itself.
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* entry = files; entry != nullptr; entry = entry->next) {
    paths.emplace_back(static_cast<char*>(entry->data));
    g_free(entry->data);
  }
  g_slist_free(files);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Owning the pending state here deletes it once `done` has returned.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  std::vector<std::filesystem::path> paths;
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
  // The dialog is destroyed and its reference dropped before `done` runs.
  gtk_native_dialog_destroy(dialog);
  g_object_unref(pending->dialog);
  pending->done(std::move(paths));
}

GtkFileChooserAction action_of(FileDialogRequest::Kind kind) {
  switch (kind) {
    case FileDialogRequest::Kind::choose_folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case FileDialogRequest::Kind::save_file: return GTK_FILE_CHOOSER_ACTION_SAVE;
    // open_files leaves the switch and takes the open action below.
    case FileDialogRequest::Kind::open_files: break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

}  // namespace

void show_file_dialog(WebWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::vector<std::filesystem::path>)> done) {
  // With no parent, or one that no longer exists, the dialog has no owner window.
  GtkWindow* owner = parent != nullptr && parent->exists() ? GTK_WINDOW(parent->native().window) : nullptr;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.c_str(), owner, action_of(request.kind), nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  if (!request.start_folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
  if (request.kind == FileDialogRequest::Kind::open_files) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  if (request.kind == FileDialogRequest::Kind::save_file) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  }
  if (request.filter) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter->name.c_str());
    for (const std::string& extension : request.filter->extensions) {
      gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // Modal only over the owner window; gtk_native_dialog_show does not wait, and the answer arrives
  // through "response".
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new PendingDialog{dialog, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace penwick::platform::gui
