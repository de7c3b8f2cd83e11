/*
 * Runs one rate query from the request row to the output line. The request document is written,
 * renamed by its digest and posted; the answer is stored and parsed, and its rates go to a message
 * and a comma-separated line. The steps hand their results on through the run state and one
 * Exchange, so their order matters. A false result makes MAIN keep the sent document.
 */
#include <algorithm>

#include "client/zelqrotum_exchange.h"
#include "client/zelqrotum_report.h"
#include "client/zelqrotum_services.h"
#include "client/zelqrotum_settings.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zelqrotum {
namespace {

constexpr const char* kServicePath =
    "/DomicilioElectronico/SeguridadCliente/dfeServicioConsulta.do";

// The values of a rates answer.
struct RateResult {
  std::string CNROCOMP;
  std::string CFECHADESDE;
  std::string CFECHAHASTA;
  std::string CALICUPERC;
  std::string CCUIT;
  std::string CALICURET;
  std::string CGRUPOPERC;
  std::string CGRUPORET;
};

TextList QueryDocument(const Row& request, const std::string& cuit) {
  return {
      kXmlDeclaration,
      "<CONSULTA-ALICUOTA>",
      ElementLine(5, "fechaDesde", request[0]),
      ElementLine(5, "fechaHasta", request[1]),
      "     <cantidadContribuyentes>1</cantidadContribuyentes>",
      "     <contribuyentes class=\"list\">",
      "          <contribuyente>",
      ElementLine(15, "cuitContribuyente", cuit),
      "          </contribuyente>",
      "     </contribuyentes>",
      "</CONSULTA-ALICUOTA>",
  };
}

// An element without text reads as the empty text, or as the default where the answer's
// rates and groups have one.
RateResult ReadRates(const xml::Document& answer) {
  // The fallback stands in only when the answer yields no text, so a missing retention rate
  // becomes "0.00" while a missing receipt number stays empty and later marks the query as failed.
  auto text = [&](const char* name, const char* fallback = "") {
    return answer.ElementText(name).value_or(fallback);
  };
  RateResult rates;
  rates.CNROCOMP = text("numeroComprobante");
  rates.CFECHADESDE = text("fechaDesde");
  rates.CFECHAHASTA = text("fechaHasta");
  rates.CALICUPERC = text("alicuotaPercepcion", "0.00");
  rates.CCUIT = text("cuitContribuyente");
  rates.CALICURET = text("alicuotaRetencion", "0.00");
  rates.CGRUPOPERC = text("grupoPercepcion", "1");
  rates.CGRUPORET = text("grupoRetencion", "1");
  return rates;
}

std::string RatesMessage(const RateResult& rates) {
  return "CONSULTA N\xBA: " + rates.CNROCOMP + "\r\nALICUOTA PERCEPCION: " + rates.CALICUPERC +
         "\r\nALICUOTA RETENCION: " + rates.CALICURET + "\r\nGRUPO PERCEP.: " + rates.CGRUPOPERC +
         "\r\nGRUPO RETEN.: " + rates.CGRUPORET + "\r\nFECHA VIGENCIA DESDE: " + rates.CFECHADESDE +
         "\r\nFECHA VIGENCIA HASTA: " + rates.CFECHAHASTA + "\r\nCUIT: " + rates.CCUIT;
}

// Takes the rates by value, so the message keeps the service's own decimal sign. A comma inside a
// rate would split its field: "3,50" goes out as "3.50".
std::string OutputLine(RateResult rates) {
  std::replace(rates.CALICUPERC.begin(), rates.CALICUPERC.end(), ',', '.');
  std::replace(rates.CALICURET.begin(), rates.CALICURET.end(), ',', '.');
  return rates.CCUIT + "," + rates.CNROCOMP + "," + rates.CFECHADESDE + "," + rates.CFECHAHASTA +
         "," + rates.CALICUPERC + "," + rates.CALICURET + "," + rates.CGRUPOPERC + "," +
         rates.CGRUPORET;
}

// A result that could not be written whole is no success: what part of the line reached
// the file must not pass for a result, and the sent document stays as after any failure.
bool WriteOutputLine(const RunState& run, const std::string& line) {
  if (AppendLineWhole(run.CFILESALIDA, line)) return true;
  if (files::ExistingFile(run.CFILESALIDA)) files::Delete(run.CFILESALIDA);
  ReportFailure(run, BoxLook::kError, "ERROR AL GRABAR ARCHIVO\r\n" + run.CFILESALIDA,
                "ERROR AL GRABAR " + run.CFILESALIDA);
  return false;
}

}  // namespace

bool CONSULTAALICUOTA(RunState& run, CallSite from) {
  CallScope level("CONSULTAALICUOTA", from);
  // MAIN has already checked that this row exists and has at least three fields, so the indexes 0
  // to 2 hold.
  const Row& request = run.ACABENT.front();
  const std::string cuit = text::Trimmed(request[2]);
  if (run.LDEBUG) {
    MSGBOX("CUIT: " + cuit + "\r\nDESDE: " + request[0] + "\r\nHASTA: " + request[1], run.CVERSION);
  }
  WriteRequestDocument(run.CARCHPEDIDOTMP, QueryDocument(request, cuit));

  Exchange exchange;
  // Sets CFILEXMLENVIADO and the exchange's file name, which ENVIAPEDIDO posts, so it must come
  // before the sending.
  RENOMBRAPEDIDO(run, exchange, run.CARCHPEDIDOTMP, run.CNOMBREFILE, "pepe.xml", true);
  if (!ENVIAPEDIDO(run, exchange, URLSERVICIO(run, kServicePath), BoxLook::kError,
                   AnswerKeeping::kInMemory, QueryDeadline())) {
    return false;
  }
  // ENVIAPEDIDO also returns true when a connection was opened but no whole answer came; CXML then
  // holds nothing and the run ends here.
  if (!exchange.CXML || text::IsEmptyValue(*exchange.CXML)) {
    ReportFailure(run, BoxLook::kError, "ERROR EN LA CONSULTA\r\nRESPUESTA DE ARBA VACIA O NULA",
                  "ERROR EN LA CONSULTA: RESPUESTA DE ARBA VACIA O NULA");
    // On this path GUARDARESPUESTA, which otherwise closes the answer file, is not reached.
    exchange.NHANDLE.Close();
    return false;
  }
  // Must precede the element checks, because it fills OXMLDOC, which both ReadRates and
  // LEOERRORRESPUESTA depend on.
  GUARDARESPUESTA(exchange);
  // The taxpayer element tells a rates answer from an error answer.
  if (!exchange.OXMLDOC->HasElement("cuitContribuyente")) {
    LEOERRORRESPUESTA(run, exchange, BoxLook::kError);
    return false;
  }

  RateResult rates = ReadRates(*exchange.OXMLDOC);
  bool result = !text::IsEmptyValue(rates.CNROCOMP);
  if (result) {
    run.CMENSAJE = RatesMessage(rates);
    NotifyUnlessSilent(run, BoxLook::kPlain, run.CMENSAJE);
    // The message has been shown by now, yet a failed write still turns the query into a failure.
    result = WriteOutputLine(run, OutputLine(rates));
  } else {
    run.CMENSAJE = "ERROR CODIGO: ";
    NotifyUnlessSilent(run, BoxLook::kError, run.CMENSAJE);
    // Without a receipt number the output file gets a marker line instead of rates, and the result
    // stays false.
    WRITEFILE(run.CFILESALIDA, std::string("ERROR        "));
    WRITEFILE(run.CFILEERROR, std::string("ERROR CODIGO: "));
  }
  if (run.LDEBUG) MSGBOX(run.CMENSAJE, run.CVERSION);
  return result;
}

}  // namespace zelqrotum
