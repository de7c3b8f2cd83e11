#include "client/zelqrotum_exchange.h"

#include "client/zelqrotum_borra.h"
#include "client/zelqrotum_report.h"
#include "client/zelqrotum_settings.h"
#include "platform/https.h"
#include "platform/markup.h"
#include "platform/md5.h"
#include "platform/text.h"

namespace zelqrotum {
namespace {

bool BeginsWithZipSignature(std::string_view body) {
  return body.starts_with(std::string_view("PK\x03\x04", 4)) ||
         body.starts_with(std::string_view("PK\x05\x06", 4));
}

// Creates the answer file once the connection is open and takes the body as it comes.
class AnswerSink : public https::ResponseSink {
 public:
  AnswerSink(const RunState& run, Exchange& exchange) : run_(run), exchange_(exchange) {}

  void Connected() override { exchange_.NHANDLE = files::File::Create(run_.CFILEXMLRECIBIDO); }

  bool Body(std::string_view bytes) override {
    exchange_.body_size += bytes.size();
    if (exchange_.keeping == AnswerKeeping::kInMemory) {
      if (bytes.size() > kKeptAnswerLimit - body_.size()) {
        exchange_.too_long = true;
        return false;
      }
      body_ += bytes;
      return true;
    }
    exchange_.NHANDLE.Write(bytes);
    if (exchange_.zip_archive) return true;
    body_ += bytes.substr(0, kKeptAnswerLimit - body_.size());
    // Once the body is known to be an archive it holds no element to look for, so none of
    // it needs to stay in memory.
    if (BeginsWithZipSignature(body_)) {
      exchange_.zip_archive = true;
      std::string().swap(body_);
    }
    return true;
  }

  std::string TakeBody() { return std::move(body_); }

 private:
  const RunState& run_;
  Exchange& exchange_;
  std::string body_;
};

}  // namespace

std::string ElementLine(int indent, std::string_view name, std::string_view value) {
  std::string open_tag = "<" + std::string(name) + ">";
  std::string close_tag = "</" + std::string(name) + ">";
  return std::string(static_cast<size_t>(indent), ' ') + open_tag + markup::Escaped(value) +
         close_tag;
}

void WriteRequestDocument(const std::string& name, const TextList& lines) {
  files::File NHANDLE1 = files::File::Create(name);
  WRITEFILE(NHANDLE1, lines);
  NHANDLE1.Close();
}

void RENOMBRAPEDIDO(RunState& run, Exchange& exchange, const std::string& temporary,
                    const std::string& stem, const std::optional<std::string>& copy_name,
                    bool with_code, CallSite from) {
  CallScope level("RENOMBRAPEDIDO", from);
  exchange.CMD5 = md5::FileDigest(temporary);
  exchange.file_name = stem + exchange.CMD5 + ".xml";
  run.CFILEXMLENVIADO = run.CPATHOUT + exchange.file_name;
  // An old document of the sent name goes (BORRA passes over a name that names no file).
  // A document that cannot be read has no digest, and its sent name is its own name: it
  // must not be deleted as an old document of that name.
  if (run.CFILEXMLENVIADO != temporary) BORRA(run, run.CFILEXMLENVIADO);
  if (copy_name) files::CopyKeepingTime(temporary, *copy_name);
  if (files::RenameNoReplace(temporary, run.CFILEXMLENVIADO)) return;
  std::string message = "Error en el renombrado...\r\n" + temporary + "\r\n" + run.CFILEXMLENVIADO;
  if (with_code) message += "\r\nError: " + text::NumberInPlaces(files::LastErrorCode(), 5);
  MSGBOX(message, run.CVERSION);
}

std::string URLSERVICIO(const RunState& run, const std::string& service_path, CallSite from) {
  CallScope level("URLSERVICIO", from);
  return "https://" + (run.NMODO == 0 ? HostPrueba() : HostProduccion()) + service_path;
}

void ReportConnectionFailure(const RunState& run, BoxLook look, const std::string& description) {
  ReportFailure(run, look, "ERROR DE CONEXION: " + description,
                "ERROR DE CONEXION: " + description);
}

bool ENVIAPEDIDO(const RunState& run, Exchange& exchange, const std::string& endpoint,
                 BoxLook failure_look, AnswerKeeping keeping, long deadline_seconds,
                 CallSite from) {
  CallScope level("ENVIAPEDIDO", from);
  exchange.keeping = keeping;
  https::FormPost post{
      .url = endpoint,
      .fields = {{"user", run.CUSERARBA}, {"password", run.CPASSARBA}},
      .file = {.name = "file",
               .path = run.CFILEXMLENVIADO,
               .file_name = exchange.file_name,
               .content_type = "text/xml"},
      .deadline_seconds = deadline_seconds,
  };
  AnswerSink sink(run, exchange);
  https::Result result = https::PostForm(post, sink);
  // Only a whole answer is stored: what streamed in of one that broke off or ran out of
  // time goes again, so that no part of an archive stays behind as if it were the answer.
  if (result.outcome != https::Outcome::kAnswered && keeping == AnswerKeeping::kStreamed &&
      exchange.NHANDLE.IsOpen()) {
    // Closed first: Windows does not make a file anew while it is still open for writing.
    exchange.NHANDLE.Close();
    exchange.NHANDLE = files::File::Create(run.CFILEXMLRECIBIDO);
  }
  if (exchange.too_long) {
    ReportConnectionFailure(
        run, failure_look,
        "RESPUESTA DE ARBA EXCEDE EL LIMITE DE " + std::to_string(kKeptAnswerLimit) + " BYTES");
    return false;
  }
  // A service that keeps the run waiting is as good as none.
  if (result.outcome == https::Outcome::kNotConnected ||
      result.outcome == https::Outcome::kTimedOut) {
    ReportConnectionFailure(run, failure_look, result.description);
    return false;
  }
  if (result.outcome == https::Outcome::kAnswered) {
    exchange.CXML = sink.TakeBody();
  } else {
    exchange.no_answer = result.description;
  }
  return true;
}

void GUARDARESPUESTA(Exchange& exchange, CallSite from) {
  CallScope level("GUARDARESPUESTA", from);
  const std::string& body = exchange.CXML.value();
  // A streamed body is in the file already; only its CR LF is missing.
  WRITEFILE(exchange.NHANDLE, exchange.keeping == AnswerKeeping::kStreamed ? "" : body);
  exchange.NHANDLE.Close();
  exchange.OXMLDOC = xml::Document::Parse(body);
}

void LEOERRORRESPUESTA(const RunState& run, Exchange& exchange, BoxLook look, CallSite from) {
  CallScope level("LEOERRORRESPUESTA", from);
  const xml::Document& document = exchange.OXMLDOC.value();
  ServiceError& error = exchange.error;
  if (!document.HasElement("mensajeError")) {
    error = ServiceError{"ERROR INDEFINIDO, REVISE EL XML...", "", ""};
  } else {
    error.CTIPOERROR = document.ElementText("tipoError").value_or("");
    error.CCODIGOERROR = document.ElementText("codigoError").value_or("");
    error.CMENSAJEERROR = document.ElementText("mensajeError").value_or("");
  }
  ReportFailure(run, look,
                "TIPO ERROR: " + error.CTIPOERROR + "\r\nCODIGO: " + error.CCODIGOERROR +
                    "\r\nDESCRIPCION: " + error.CMENSAJEERROR,
                error.CTIPOERROR + "," + error.CCODIGOERROR + "," + error.CMENSAJEERROR);
}

}  // namespace zelqrotum
