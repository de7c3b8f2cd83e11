// The HTTPS client: one POST of a multipart form per call, HTTP/1.1, certificate chain and
// host name verified. The body reaches the caller's sink as it arrives, so an answer of any
// size passes without being held in memory.
//
// Settings: ZELQROTUM_CA_FILE (a PEM file of CA certificates to trust instead of the
// system's store), ZELQROTUM_CONNECT_TIMEOUT (seconds, default 30) and
// ZELQROTUM_LOW_SPEED_TIME (seconds below 1 byte/s before the transfer is abandoned,
// default 60). Proxies come from the standard environment variables; on Windows, when
// none of them names a proxy, from the user's Internet settings. The longest the whole
// exchange may take is the caller's, given with each post.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace https {

struct FormField {
  std::string name;
  std::string value;  // trimmed and form-encoded when sent
};

struct FilePart {
  std::string name;          // "file"
  std::string path;          // read when the form is posted; an unreadable file sends nothing
  std::string file_name;     // sent in the part's Content-Disposition
  std::string content_type;  // "text/xml"
};

struct FormPost {
  std::string url;  // "https://" host[":" port] path
  std::vector<FormField> fields;
  FilePart file;
  long deadline_seconds = 0;  // the longest the whole exchange may take; 0: no limit
};

class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  // The connection is open (TLS verified), before the request is sent.
  virtual void Connected() = 0;
  // The next bytes of the body, in order, whatever the status code. False ends the
  // transfer there: the answer then counts as broken off.
  virtual bool Body(std::string_view bytes) = 0;
};

enum class Outcome {
  kNotConnected,  // no connection (refused, name unknown, certificate refused, time-out)
  kTimedOut,      // connected, but the deadline or the low-speed limit passed first
  kNoAnswer,      // connected, but the form could not be sent or the answer broke off
  kAnswered,      // the whole body arrived (possibly empty)
};

struct Result {
  Outcome outcome = Outcome::kNotConnected;
  std::string description;  // the client's text for a failure, empty otherwise
};

Result PostForm(const FormPost& post, ResponseSink& sink);

// Trims the value and form-encodes it byte by byte: letters, digits and & , . / ; _ stay,
// a blank becomes "+", every other byte "%" and two upper-case hexadecimal digits.
std::string FormEncode(std::string_view value);

}  // namespace https
