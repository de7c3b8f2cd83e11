#include <exception>

#include "client/zelqrotum_exchange.h"
#include "client/zelqrotum_report.h"
#include "client/zelqrotum_services.h"
#include "client/zelqrotum_settings.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace zelqrotum {
namespace {

constexpr const char* kServicePath =
    "/DomicilioElectronico/SeguridadCliente/dfeServicioDescargaPadron.do";
constexpr std::uint64_t kSmallestArchive = 100000;

TextList RegistryDocument(const Row& request) {
  return {
      kXmlDeclaration,
      "<DESCARGA-PADRON>",
      ElementLine(5, "fechaDesde", request[0]),
      ElementLine(5, "fechaHasta", request[1]),
      "</DESCARGA-PADRON>",
  };
}

// "PadronRGS" + month + year of the start date + ".zip", in the current folder. A folder
// separator or NUL in the date would make the name a path, so it is written as "_".
std::string CARCHIVOZIPFor(const std::string& start_date) {
  std::string name =
      "PadronRGS" + text::Part(start_date, 4, 2) + text::Part(start_date, 0, 4) + ".zip";
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  return name;
}

// An answer that is neither an error answer nor a ZIP archive is no registry.
bool IsArchive(const RunState& run, const Exchange& exchange) {
  if (exchange.zip_archive) return true;
  bool whole = exchange.body_size == exchange.CXML->size();
  const char* problem = whole && text::IsEmptyValue(*exchange.CXML)
                            ? "RESPUESTA DE ARBA VACIA O NULA"
                            : "RESPUESTA DE ARBA NO ES UN ARCHIVO ZIP";
  ReportFailure(run, BoxLook::kWarning, std::string("ERROR EN LA DESCARGA\r\n") + problem,
                std::string("ERROR EN LA DESCARGA: ") + problem);
  return false;
}

// The archive is the answer file without the CR LF that closes it. A copy that falls short
// leaves the earlier archive in place, and the error file tells even a silent caller; a
// whole archive that is merely small is only shown.
void CopyArchive(const RunState& run, const Exchange& exchange, const std::string& CARCHIVOZIP) {
  const std::string message = "ERROR COPIA DE " + run.CFILEXMLRECIBIDO + " A " + CARCHIVOZIP;
  if (!files::CopyPrefixKeepingTime(run.CFILEXMLRECIBIDO, CARCHIVOZIP, exchange.body_size)) {
    ReportFailure(run, BoxLook::kWarning, message, message);
  } else if (exchange.body_size < kSmallestArchive) {
    NotifyUnlessSilent(run, BoxLook::kWarning, message);
  }
}

bool DownloadRegistry(RunState& run) {
  const Row& request = run.ACABENT.front();
  WriteRequestDocument(run.CARCHPEDIDOPADRON, RegistryDocument(request));

  Exchange exchange;
  RENOMBRAPEDIDO(run, exchange, run.CARCHPEDIDOPADRON, run.CNOMBREFILEPADRON, std::nullopt, false);
  if (!ENVIAPEDIDO(run, exchange, URLSERVICIO(run, kServicePath), BoxLook::kWarning,
                   AnswerKeeping::kStreamed, RegistryDeadline())) {
    return false;
  }
  if (!exchange.CXML) {
    ReportConnectionFailure(run, BoxLook::kWarning, exchange.no_answer);
    return false;
  }
  GUARDARESPUESTA(exchange);
  if (exchange.OXMLDOC->HasElement("tipoError")) {
    LEOERRORRESPUESTA(run, exchange, BoxLook::kWarning);
    return false;
  }
  if (!IsArchive(run, exchange)) return false;

  run.CMENSAJE = "PADRON BAJADO";
  NotifyUnlessSilent(run, BoxLook::kPlain, run.CMENSAJE);
  CopyArchive(run, exchange, CARCHIVOZIPFor(request[0]));
  return true;
}

}  // namespace

bool BAJAPADRON(RunState& run, CallSite from) {
  CallScope level("BAJAPADRON", from);
  bool result = false;
  std::optional<ERROR> fault;
  {
    ErrorGuard guard;
    try {
      result = DownloadRegistry(run);
    } catch (...) {
      fault = RecordFromException(std::current_exception());
      TakeUnwoundChain();
      result = false;
    }
  }
  // The guard has ended, so the record now reaches the installed handler.
  if (fault) RaiseError(*fault);
  return result;
}

}  // namespace zelqrotum
