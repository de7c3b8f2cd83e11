#include <gtk/gtk.h>

#include "platform/msgbox_backends.h"

namespace msgbox_backends {
namespace {

GtkMessageType MessageType(BoxLook look) {
  switch (look) {
    case BoxLook::kPlain:
      return GTK_MESSAGE_INFO;
    case BoxLook::kWarning:
      return GTK_MESSAGE_WARNING;
    case BoxLook::kError:
      return GTK_MESSAGE_ERROR;
  }
  return GTK_MESSAGE_INFO;
}

bool StartGtk() {
  // GTK would otherwise switch the process to the user's locale, and with it the decimal
  // separator of every number that the run reads or writes afterwards.
  gtk_disable_setlocale();
  return gtk_init_check(nullptr, nullptr);
}

}  // namespace

bool ShowGtkBox(BoxLook look, const std::string& text, const std::string& title) {
  static const bool started = StartGtk();
  if (!started) return false;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(look),
                                             GTK_BUTTONS_OK, "%s", DisplayText(text).c_str());
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, DisplayText(title).c_str());
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the window leave the screen before the run goes on without a main loop.
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}

}  // namespace msgbox_backends
