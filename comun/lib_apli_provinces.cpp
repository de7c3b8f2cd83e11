// PROVI2AFIP: the province numbers, with each province's ISO 3166-2:AR letter.
#include "comun/lib_apli.h"

namespace {

struct Province {
  int number;
  const char* letter;
  const char* name;
};

// Number 15 has no row, so it is answered like any number outside 0 to 24.
constexpr Province kProvinces[] = {
    {0, "C", "C.A.B.A"},    {1, "B", "BUENOS AIRES"},     {2, "K", "CATAMARCA"},
    {3, "X", "CORDOBA"},    {4, "W", "CORRIENTES"},       {5, "E", "ENTRE RIOS"},
    {6, "Y", "JUJUY"},      {7, "M", "MENDOZA"},          {8, "F", "LA RIOJA"},
    {9, "A", "SALTA"},      {10, "J", "SAN JUAN"},        {11, "D", "SAN LUIS"},
    {12, "S", "SANTA FE"},  {13, "G", "SGO. DEL ESTERO"}, {14, "T", "TUCUMAN"},
    {16, "H", "CHACO"},     {17, "U", "CHUBUT"},          {18, "P", "FORMOSA"},
    {19, "N", "MISIONES"},  {20, "Q", "NEUQUEN"},         {21, "L", "LA PAMPA"},
    {22, "R", "RIO NEGRO"}, {23, "Z", "SANTA CRUZ"},      {24, "V", "TIERRA DEL FUEGO"},
};

}  // namespace

List PROVI2AFIP(const Value& number, CallSite from) {
  CallScope level("PROVI2AFIP", from);
  // A value that is not a number raises no argument error, unlike in ERRORTXT; it drops through to
  // the answer for an unknown province.
  if (const Number* wanted = number.As<Number>()) {
    for (const Province& row : kProvinces) {
      if (row.number == wanted->value) return List{row.letter, row.name};
    }
  }
  // This has the same two-item shape as a hit, so a caller can read both items without testing
  // first.
  return List{" ", "INEXISTENTE"};
}
