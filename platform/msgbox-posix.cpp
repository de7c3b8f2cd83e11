#include <unistd.h>

#include <cstdio>

#include "platform/environment.h"
#include "platform/msgbox_backends.h"

namespace msgbox_backends {

void ShowConsoleBox(BoxLook look, const std::string& text, const std::string& title) {
  std::string box = "== " + std::string(LookName(look)) + ": " + DisplayText(title) + " ==\n" +
                    DisplayText(text) + "\n";
  std::fwrite(box.data(), 1, box.size(), stderr);
  std::fflush(stderr);
  // A box is modal: at a terminal the run waits as it would for the OK button, while a
  // caller that gave no terminal must never hang here.
  if (!isatty(STDIN_FILENO)) return;
  std::fputs("[Enter] ", stderr);
  std::fflush(stderr);
  for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
  }
}

#ifdef ZELQROTUM_WITH_GTK

bool ShowSystemBox(BoxLook look, const std::string& text, const std::string& title) {
  return ShowGtkBox(look, text, title);
}

bool SystemBoxByDefault() {
  return !environment::Setting("DISPLAY", "").empty() ||
         !environment::Setting("WAYLAND_DISPLAY", "").empty();
}

#else

bool ShowSystemBox(BoxLook, const std::string&, const std::string&) {
  return false;
}

bool SystemBoxByDefault() {
  return false;
}

#endif

}  // namespace msgbox_backends
