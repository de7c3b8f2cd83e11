// CALCMOD10 and CODBARAFIP: the modulo-10 check digit of a barcode's digits.
#include <string>

#include "comun/lib_apli.h"
#include "platform/argument_check.h"
#include "platform/text.h"

int CALCMOD10(const Value& digits, CallSite from) {
  CallScope level("CALCMOD10", from);
  const std::string* text = TextArgument(digits, kLenArgument);
  if (text == nullptr) return 0;
  long long NTOTALIMPAR = 0;
  long long NTOTALPAR = 0;
  for (size_t i = 0; i < text->size(); ++i) {
    char c = (*text)[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : 0;
    // Positions count from 1, so the first character stands at an odd one.
    (i % 2 == 0 ? NTOTALIMPAR : NTOTALPAR) += digit;
  }
  long long NINTERMEDIO = 3 * NTOTALIMPAR + NTOTALPAR;
  return static_cast<int>((10 - NINTERMEDIO % 10) % 10);
}

std::string CODBARAFIP(const Value& digits, CallSite from) {
  CallScope level("CODBARAFIP", from);
  const std::string* text = TextArgument(digits, kAlltrimArgument);
  if (text == nullptr) return {};
  std::string trimmed = text::Trimmed(*text);
  return trimmed + static_cast<char>('0' + CALCMOD10(trimmed));
}
