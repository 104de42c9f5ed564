#include "platform/gui/window_question.hpp"

#include <gtk/gtk.h>

#include "platform/gui/native_window.hpp"

namespace penwick::platform::gui {

struct WindowQuestion::Native {
  GtkWidget* dialog = nullptr;  // null once destroyed, answered or not
  std::function<void(Answer)> answered;
};

namespace {

enum Response : int { keep_response = 1, leave_response = 2 };

// Escape and the window manager's close give GTK_RESPONSE_DELETE_EVENT:
// anything but the other answer keeps.
void on_question_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* native = static_cast<WindowQuestion::Native*>(data);
  if (native->dialog == nullptr) return;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Last: the caller may destroy the question, and `native` with it.
  const auto answered = native->answered;
  answered(response == leave_response ? WindowQuestion::Answer::leave : WindowQuestion::Answer::keep);
}

// Also when the window goes, which takes its question with it.
void on_question_destroyed(GtkWidget*, gpointer data) { static_cast<WindowQuestion::Native*>(data)->dialog = nullptr; }

}  // namespace

WindowQuestion::WindowQuestion(std::unique_ptr<Native> native) : native_(std::move(native)) {}

WindowQuestion::~WindowQuestion() {
  if (native_->dialog != nullptr) gtk_widget_destroy(native_->dialog);
}

std::unique_ptr<WindowQuestion> WindowQuestion::ask(WebWindow& window, const Texts& texts,
                                                    std::function<void(Answer)> answered) {
  auto native = std::make_unique<Native>();
  native->answered = std::move(answered);
  GtkWindow* owner = window.exists() ? GTK_WINDOW(window.native().window) : nullptr;
  // Not modal: a modal grab takes every event the window hands the page
  // meanwhile, the click held for a stopped page, and the keys the page
  // leaves unhandled, which WebKit hands back through the window: with one
  // of those taken, WebKit passed the next key the writer typed to the
  // window instead of the page, and the key was lost.
  const auto flags = GTK_DIALOG_DESTROY_WITH_PARENT;
  GtkWidget* dialog =
      gtk_message_dialog_new(owner, flags, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", texts.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", texts.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), texts.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts.leave.c_str(), leave_response);
  GtkWidget* keep = gtk_dialog_add_button(GTK_DIALOG(dialog), texts.keep.c_str(), keep_response);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), keep_response);
  native->dialog = dialog;
  g_signal_connect(dialog, "response", G_CALLBACK(on_question_response), native.get());
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_question_destroyed), native.get());
  gtk_widget_show(dialog);
  gtk_widget_grab_focus(keep);
  return std::unique_ptr<WindowQuestion>(new WindowQuestion(std::move(native)));
}

}  // namespace penwick::platform::gui
