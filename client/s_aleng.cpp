/*
 * Walks the list from its front, so entries behind a gap never count.
 */
#include "client/s_aleng.h"

int ALENG(const TextList& list, CallSite from) {
  CallScope level("ALENG", from);
  int count = 0;
  for (const std::optional<std::string>& entry : list) {
    if (!entry) break;
    ++count;
  }
  return count;
}
