/*
 * Builds the title and the body of the usage box as plain strings. Both functions take the version
 * from the caller and add the same build stamp, so the two places agree as long as they are given
 * the same version.
 */
#include "client/zelqrotum_usage.h"

namespace zelqrotum {
namespace {

// The build stamp that the callers' documentation quotes; it names the release, not the
// moment of this build.
constexpr const char* kBuildStamp = "20230105-18:22:20";

}  // namespace

std::string UsageTitle(const std::string& version) {
  return "ZELQROTUM VERSION " + version + "  COMPILACION " + kBuildStamp;
}

std::string UsageText(const std::string& version) {
  // "\xF3" is one Windows-1252 byte. A hex escape swallows every hex digit after it, so a
  // following letter from a to f would need a split literal; the "n" here does not.
  const std::string lines[] = {
      "",
      "SINTAXIS DE USO:",
      "zelqrotum modo uso,cuit usuario arba,password arba,modo silencioso,path archivos de "
      "entrada,[path archivos de salida]",
      "Modo de uso: 0=prueba  1=producci\xF3n  DEFAULT=0",
      "Modo silencioso: S=si  N=no  DEFAULT=S",
      "Path archivos de entrada: DEFAULT=carpeta corriente",
      "Path archivos de salida: DEFAULT=carpeta corriente",
      "",
      "",
      "Ejemplo:",
      "   zelqrotum 0,33123456789,264908,N,c:\\datos\\entrada,c:\\datos\\salida",
      "",
      "",
      "Archivo zelqrotumcabe.csv:    fecha_desde (AAAAMMDD),fecha_hasta (AAAAMMDD),cuit a "
      "consultar",
      "   Ejemplo:  20150701,20150731,30712345678",
      "             si cuit a consultar = \"99999999999\" se baja el padr\xF3n completo en "
      "formato zip",
      "",
      "VERSION " + version,
      std::string("COMPILACION ") + kBuildStamp,
  };
  std::string usage;
  // Empty entries become blank lines, and the last line also ends in CR LF.
  for (const std::string& line : lines) usage += line + "\r\n";
  return usage;
}

}  // namespace zelqrotum
