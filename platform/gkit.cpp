/*
 * Holds one process-wide kit state that GkitStart fills and GkitRelease partly clears, and that
 * the language and application queries only read.
 */
#include "platform/gkit.h"

#include <cstdio>
#include <memory>

#include "comun/h_error.h"
#include "platform/table_store.h"

namespace {

struct KitState {
  std::unique_ptr<GkitApplication> application;
  bool started = false;
};

KitState& Kit() {
  static KitState kit;
  return kit;
}

}  // namespace

void GkitStart() {
  Kit().application = std::make_unique<GkitApplication>();
  Kit().started = true;
  INITMESSAGES();
}

// Leaves `started` set, so the language stays "EN" while _GKIT_APPOBJECT returns nullptr; a
// repeated call changes nothing.
void GkitRelease() {
  Kit().application.reset();
}

void INITMESSAGES(CallSite from) {
  CallScope level("INITMESSAGES", from);
  // The kit's English texts are built in; only the severity words go to the handler.
  _GKIT_SETERRORMSGS("Error", "Warning");
}

void _KILLALLTIMERS() {}

void _KILLALLKEYS() {}

std::optional<std::string> _GKIT_GETLANGUAGE() {
  if (!Kit().started) return std::nullopt;
  return "EN";
}

const GkitApplication* _GKIT_APPOBJECT() {
  return Kit().application.get();
}

void EXITPROCESS(int status) {
  table_store::CloseAll();
  GkitRelease();
  // Must precede EndProcessNow, whose _Exit on POSIX need not write out buffered stdio output.
  std::fflush(nullptr);
  EndProcessNow(status);
}
