// Shows one warning box titled with the first argument, for the GTK smoke test. Exits 77
// (the test's "skip") when the build has no GTK.
#include "platform/msgbox.h"

int main(int argc, char** argv) {
#ifdef ZELQROTUM_WITH_GTK
  MSGEXCLAMATION("Atenci\xF3n!!!\r\nsegunda l\xEDnea", argc > 1 ? argv[1] : "");
  return 0;
#else
  (void)argc;
  (void)argv;
  return 77;
#endif
}
