// DES_TABG: a code's description from the code table open under the alias "tabg".
#include <cmath>
#include <string>

#include "comun/lib_apli.h"
#include "platform/argument_check.h"
#include "platform/table_store.h"
#include "platform/text.h"

namespace {

constexpr int kDefaultWidth = 30;
constexpr size_t kDescriptionPadding = 30;

// The nearest whole number, halves away from zero, in 5 places; asterisks beyond.
std::string CodeInFivePlaces(double code) {
  constexpr double kBeyondFivePlaces = 1e6;
  if (!(std::fabs(code) < kBeyondFivePlaces)) return "*****";
  return text::NumberInPlaces(std::llround(code), 5);
}

}  // namespace

std::string DES_TABG(const Value& kind, const Value& code, const Value& width, CallSite from) {
  CallScope level("DES_TABG", from);
  // Every argument is checked before the table is touched, so that a faulty call leaves the
  // selection and the order as they were.
  const std::string* text_code = code.As<std::string>();
  const Number* number_code = code.As<Number>();
  if (text_code == nullptr && number_code == nullptr) {
    RaiseArgumentError(kStrArgument);
    return {};
  }
  const std::string* kind_text = TextArgument(kind, kPlusArgument);
  if (kind_text == nullptr) return {};
  int result_width = kDefaultWidth;
  if (!width.IsNothing()) {
    const Number* given = NumberArgument(width, kLeftArgument);
    if (given == nullptr) return {};
    result_width = given->value < 0 ? 0 : static_cast<int>(std::fmin(given->value, 1e9));
  }

  std::string AREA = table_store::SelectedAlias();
  table_store::Select("tabg");
  int NORDEN = table_store::OrderNumber();
  std::string CCOD;
  if (text_code != nullptr) {
    table_store::SetOrder("tabg_coa");
    CCOD = *text_code;
  } else {
    table_store::SetOrder("tabg_con");
    CCOD = CodeInFivePlaces(number_code->value);
  }
  table_store::GoTop();
  table_store::Seek(*kind_text + CCOD);
  bool LRESBUSQ = table_store::Found();
  table_store::SetOrder(NORDEN);
  if (AREA.empty()) {
    table_store::SelectNone();
  } else {
    table_store::Select(AREA);
  }

  std::string result = LRESBUSQ ? text::Trimmed(table_store::Field("tabg", "DESCRIP")) +
                                      std::string(kDescriptionPadding, ' ')
                                : CCOD + " INEXISTENTE";
  return result.substr(0, static_cast<size_t>(result_width));
}
