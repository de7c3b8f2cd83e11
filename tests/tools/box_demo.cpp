// Shows one warning box titled with the first argument, for the GTK smoke test, then
// prints the numeric locale in force ("locale NAME"), which showing the box must not
// change. Exits 77 (the test's "skip") when the build has no GTK.
#include <clocale>
#include <cstdio>

#include "platform/msgbox.h"

int main(int argc, char** argv) {
#ifdef ZELQROTUM_WITH_GTK
  MSGEXCLAMATION("Atenci\xF3n!!!\r\nsegunda l\xEDnea", argc > 1 ? argv[1] : "");
  std::printf("locale %s\n", std::setlocale(LC_NUMERIC, nullptr));
  return 0;
#else
  (void)argc;
  (void)argv;
  return 77;
#endif
}
