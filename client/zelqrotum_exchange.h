// The exchange with the agency's service that the rate query and the registry download
// share: the request document's naming, the endpoint, the post, the stored answer and the
// report of an error answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/run_state.h"
#include "client/s_writef.h"
#include "platform/call_chain.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/xml.h"

namespace zelqrotum {

// An error answer of the service.
struct ServiceError {
  std::string CTIPOERROR;
  std::string CCODIGOERROR;
  std::string CMENSAJEERROR;
};

// The most of an answer that is held in memory. A rate answer is about 1 KB, so a longer
// one is no answer; of a streamed answer only the first part is searched.
inline constexpr std::size_t kKeptAnswerLimit = 1 << 20;

// How the answer's body is kept while it arrives.
enum class AnswerKeeping {
  // Whole in CXML, stored by GUARDARESPUESTA: for the small answers of the rate query. An
  // answer longer than kKeptAnswerLimit is cut off there.
  kInMemory,
  // Written to the answer file as it arrives, so that memory does not grow with a
  // registry archive; CXML then keeps the first kKeptAnswerLimit bytes of the body, and
  // none of it when it is a ZIP archive.
  kStreamed,
};

// The state of one exchange, owned by the running service routine.
struct Exchange {
  std::string CMD5;       // the request document's digest, empty when it cannot be read
  std::string file_name;  // the sent document's name without its folder
  files::File NHANDLE;    // the answer file, from the connection's opening until stored
  AnswerKeeping keeping = AnswerKeeping::kInMemory;
  std::optional<std::string> CXML;  // the answer body; nothing when no answer came
  std::string no_answer;            // the client's description when no answer came
  std::uint64_t body_size = 0;      // bytes of the body, kept or not
  bool zip_archive = false;         // the body begins with a ZIP signature
  bool too_long = false;            // an answer kept in memory ran past the limit and was cut
  std::optional<xml::Document> OXMLDOC;
  ServiceError error;
};

inline constexpr const char* kXmlDeclaration =
    "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?>";

// A request document's line: `indent` blanks, then the element holding the value. The value
// has & < > " ' written as their predefined entities, so that a request file cannot add
// elements to the document that is sent.
std::string ElementLine(int indent, std::string_view name, std::string_view value);

// Writes the lines, each ending in CR LF, as a new file in place of any older one.
void WriteRequestDocument(const std::string& name, const TextList& lines);

// Names the written request document by its digest and moves it under that name, with a
// copy in the current folder when a copy name is given. A failed rename is shown always
// and the steps go on.
void RENOMBRAPEDIDO(RunState& run, Exchange& exchange, const std::string& temporary,
                    const std::string& stem, const std::optional<std::string>& copy_name,
                    bool with_code, CallSite from = CallSite::current());

// "https://" + the testing or the production host + the service path.
std::string URLSERVICIO(const RunState& run, const std::string& service_path,
                        CallSite from = CallSite::current());

// "ERROR DE CONEXION: " + the description: a box in the look unless silent, and the line.
void ReportConnectionFailure(const RunState& run, BoxLook look, const std::string& description);

// Posts the form and takes the answer; false (reported as a failed connection) when no
// connection was opened, the deadline passed or an answer kept in memory was too long.
bool ENVIAPEDIDO(const RunState& run, Exchange& exchange, const std::string& endpoint,
                 BoxLook failure_look, AnswerKeeping keeping, long deadline_seconds,
                 CallSite from = CallSite::current());

// Completes the answer file (the body followed by CR LF), closes it and parses the body.
void GUARDARESPUESTA(Exchange& exchange, CallSite from = CallSite::current());

// Reads the error answer into exchange.error and reports it.
void LEOERRORRESPUESTA(const RunState& run, Exchange& exchange, BoxLook look,
                       CallSite from = CallSite::current());

}  // namespace zelqrotum
