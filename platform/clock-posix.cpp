/*
 * Reads the local clock afresh on each call, through one helper that serves both the date and the
 * time of day.
 */
#include <cstdio>
#include <ctime>

#include "platform/date.h"

namespace date {
namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

Date Today() {
  std::tm local = LocalNow();
  // tm counts years from 1900 and months from 0, so 124 and 0 give January 2024.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string TimeOfDayText() {
  std::tm local = LocalNow();
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return out;
}

}  // namespace date
