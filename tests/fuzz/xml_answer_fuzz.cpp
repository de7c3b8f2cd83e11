// Any bytes as the service's answer, searched for every element that the rate query and an
// error answer are read by; and the same bytes behind a complete element, which whatever
// follows it cannot take back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;
using fuzz_support::IsBlank;

constexpr const char* kSearchedNames[] = {
    "tipoError",         "codigoError",     "mensajeError",      "numeroComprobante",
    "fechaDesde",        "fechaHasta",      "cuitContribuyente", "alicuotaPercepcion",
    "alicuotaRetencion", "grupoPercepcion", "grupoRetencion",
};

// The start of a rates answer, up to its first complete element.
constexpr std::string_view kAnswerStart =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<CONSULTA-ALICUOTA-RESPONSE><numeroComprobante>4187233</numeroComprobante>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const xml::Document answer = xml::Document::Parse(bytes);
  const xml::Document again = xml::Document::Parse(bytes);
  for (const char* name : kSearchedNames) {
    const std::optional<std::string> text = answer.ElementText(name);
    Expect(text == again.ElementText(name), "the same bytes read the same");
    Expect(answer.HasElement(name) == again.HasElement(name), "the same bytes hold the same");
    if (!text) continue;
    Expect(answer.HasElement(name), "a text comes from an element that is there");
    Expect(!text->empty(), "a text is never empty");
    // Only the five predefined entities are decoded, and none of them gives a blank.
    Expect(!IsBlank(text->front()) && !IsBlank(text->back()), "a text comes trimmed");
  }
  const xml::Document behind = xml::Document::Parse(std::string(kAnswerStart) + std::string(bytes));
  Expect(behind.ElementText("numeroComprobante") == "4187233",
         "a fault after an element keeps what was read before it");
  return 0;
}
