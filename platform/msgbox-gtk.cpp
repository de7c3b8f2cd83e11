// The GUI back-end: a GTK 3 message dialog. GTK is loaded when the first box is shown, not
// linked: linking it would load about ninety libraries at every start of a program that
// mostly shows no dialog at all, and a machine without GTK can still run it.
#include <dlfcn.h>
#include <gtk/gtk.h>

#include "platform/msgbox_backends.h"

namespace msgbox_backends {
namespace {

// The GTK calls a box needs, looked up in the library when it is loaded.
struct GtkCalls {
  decltype(&gtk_disable_setlocale) disable_setlocale;
  decltype(&gtk_init_check) init_check;
  decltype(&gtk_message_dialog_new) message_dialog_new;
  decltype(&gtk_window_set_title) window_set_title;
  decltype(&gtk_window_set_keep_above) window_set_keep_above;
  decltype(&gtk_window_set_position) window_set_position;
  decltype(&gtk_dialog_run) dialog_run;
  decltype(&gtk_widget_destroy) widget_destroy;
  decltype(&gtk_events_pending) events_pending;
  decltype(&gtk_main_iteration) main_iteration;
};

template <class Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool BindAll(void* library, GtkCalls& gtk) {
  return Bind(library, "gtk_disable_setlocale", gtk.disable_setlocale) &&
         Bind(library, "gtk_init_check", gtk.init_check) &&
         Bind(library, "gtk_message_dialog_new", gtk.message_dialog_new) &&
         Bind(library, "gtk_window_set_title", gtk.window_set_title) &&
         Bind(library, "gtk_window_set_keep_above", gtk.window_set_keep_above) &&
         Bind(library, "gtk_window_set_position", gtk.window_set_position) &&
         Bind(library, "gtk_dialog_run", gtk.dialog_run) &&
         Bind(library, "gtk_widget_destroy", gtk.widget_destroy) &&
         Bind(library, "gtk_events_pending", gtk.events_pending) &&
         Bind(library, "gtk_main_iteration", gtk.main_iteration);
}

// GTK ready for dialogs, or nullptr when it is missing or no display can be reached.
const GtkCalls* StartGtk() {
  static GtkCalls gtk;
  void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr || !BindAll(library, gtk)) return nullptr;
  // GTK would otherwise switch the process to the user's locale, and with it the decimal
  // separator of every number that the run reads or writes afterwards.
  gtk.disable_setlocale();
  return gtk.init_check(nullptr, nullptr) ? &gtk : nullptr;
}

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

}  // namespace

bool ShowGtkBox(BoxLook look, const std::string& text, const std::string& title) {
  static const GtkCalls* gtk = StartGtk();
  if (gtk == nullptr) return false;
  GtkWidget* dialog = gtk->message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(look),
                                              GTK_BUTTONS_OK, "%s", DisplayText(text).c_str());
  // Plain casts: the checked cast macros would need GObject's type system bound as well.
  auto* window = reinterpret_cast<GtkWindow*>(dialog);
  gtk->window_set_title(window, DisplayText(title).c_str());
  gtk->window_set_keep_above(window, TRUE);
  gtk->window_set_position(window, GTK_WIN_POS_CENTER);
  gtk->dialog_run(reinterpret_cast<GtkDialog*>(dialog));
  gtk->widget_destroy(dialog);
  // Let the window leave the screen before the run goes on without a main loop.
  while (gtk->events_pending()) gtk->main_iteration();
  return true;
}

}  // namespace msgbox_backends
