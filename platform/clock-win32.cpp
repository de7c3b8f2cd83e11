/*
 * Reads local time through GetLocalTime, whose SYSTEMTIME already holds the full year and months
 * from 1, so nothing is adjusted.
 */
#include <windows.h>

#include <cstdio>

#include "platform/date.h"

namespace date {

Date Today() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay};
}

std::string TimeOfDayText() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  char out[16];
  std::snprintf(out, sizeof out, "%02u:%02u:%02u", local.wHour, local.wMinute, local.wSecond);
  return out;
}

}  // namespace date
