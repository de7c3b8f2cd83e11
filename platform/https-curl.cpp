#include <curl/curl.h>

#include <exception>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/https.h"
#include "platform/https_system.h"
#include "platform/text.h"

namespace https {
namespace {

// One transfer's handles: the easy handle, its form and its header list, freed together.
class CurlPost {
 public:
  CurlPost() : easy_(curl_easy_init()) {}
  ~CurlPost() {
    curl_easy_cleanup(easy_);
    curl_mime_free(mime_);
    curl_slist_free_all(headers_);
  }
  CurlPost(const CurlPost&) = delete;
  CurlPost& operator=(const CurlPost&) = delete;

  CURL* easy() const { return easy_; }

  CURLcode AddHeader(const char* line) {
    curl_slist* longer = curl_slist_append(headers_, line);
    if (longer == nullptr) return CURLE_OUT_OF_MEMORY;
    headers_ = longer;
    return CURLE_OK;
  }
  curl_slist* headers() const { return headers_; }

  // A new part at the end of the form, or nullptr when memory runs out.
  curl_mimepart* AddPart() {
    if (mime_ == nullptr) mime_ = curl_mime_init(easy_);
    return mime_ == nullptr ? nullptr : curl_mime_addpart(mime_);
  }
  curl_mime* mime() const { return mime_; }

 private:
  CURL* easy_;
  curl_mime* mime_ = nullptr;
  curl_slist* headers_ = nullptr;
};

// What the callbacks share with PostForm. A sink's exception must not cross libcurl's C
// frames, so it is kept, the transfer aborted, and the exception thrown again afterwards.
struct Transfer {
  ResponseSink& sink;
  bool connected = false;
  bool framed = false;        // the answer declared a length or came in chunks
  bool close_notify = false;  // the server ended TLS in order (https_system.h)
  std::exception_ptr fault;
};

int OnConnected(void* data, char*, char*, int, int) {
  Transfer& transfer = *static_cast<Transfer*>(data);
  transfer.connected = true;
  try {
    transfer.sink.Connected();
  } catch (...) {
    transfer.fault = std::current_exception();
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* data) {
  Transfer& transfer = *static_cast<Transfer*>(data);
  try {
    if (!transfer.sink.Body(std::string_view(bytes, size * count))) return 0;
  } catch (...) {
    transfer.fault = std::current_exception();
    return 0;
  }
  return size * count;
}

size_t OnHeader(char* bytes, size_t size, size_t count, void* data) {
  Transfer& transfer = *static_cast<Transfer*>(data);
  std::string line = text::Upper(std::string_view(bytes, size * count));
  if (line.starts_with("HTTP/")) {
    transfer.framed = false;  // the header block of a further response begins
  } else if (line.starts_with("CONTENT-LENGTH:") || (line.starts_with("TRANSFER-ENCODING:") &&
                                                     line.find("CHUNKED") != std::string::npos)) {
    transfer.framed = true;
  }
  return size * count;
}

// Whether a body that ran to the connection's end arrived without the server's close.
bool CutAtConnectionEnd(CURL* easy, const Transfer& transfer) {
  long status = 0;
  if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
  bool has_body = status != 204 && status != 304;
  return has_body && !transfer.framed && !transfer.close_notify;
}

CURLcode AddForm(CurlPost& post, const FormPost& form) {
  for (const FormField& field : form.fields) {
    curl_mimepart* part = post.AddPart();
    if (part == nullptr) return CURLE_OUT_OF_MEMORY;
    std::string name = FormEncode(field.name);
    std::string value = FormEncode(field.value);
    if (CURLcode result = curl_mime_name(part, name.c_str())) return result;
    if (CURLcode result = curl_mime_data(part, value.data(), value.size())) return result;
  }
  curl_mimepart* part = post.AddPart();
  if (part == nullptr) return CURLE_OUT_OF_MEMORY;
  // A file that cannot be read sends an empty part.
  std::string bytes = files::ReadWhole(form.file.path).value_or(std::string());
  if (CURLcode result = curl_mime_name(part, form.file.name.c_str())) return result;
  if (CURLcode result = curl_mime_filename(part, form.file.file_name.c_str())) return result;
  if (CURLcode result = curl_mime_type(part, form.file.content_type.c_str())) return result;
  return curl_mime_data(part, bytes.data(), bytes.size());
}

CURLcode Configure(CurlPost& post, const FormPost& form, Transfer& transfer, char* error_text) {
  if (CURLcode result = AddForm(post, form)) return result;
  // No "Expect: 100-continue": the service would only make the form wait a second.
  for (const char* line : {"Connection: close", "Expect:"}) {
    if (CURLcode result = post.AddHeader(line)) return result;
  }
  CURL* easy = post.easy();
  CURLcode result = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (result == CURLE_OK) result = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, error_text);
  set(CURLOPT_URL, form.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (result == CURLE_OK) {
    result = https_system::Configure(easy, environment::Setting("ZELQROTUM_CA_FILE", ""),
                                     transfer.close_notify);
  }
  set(CURLOPT_CONNECTTIMEOUT, environment::Seconds("ZELQROTUM_CONNECT_TIMEOUT", 30));
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, environment::Seconds("ZELQROTUM_LOW_SPEED_TIME", 60));
  // A server that trickles a byte now and then passes the low-speed limit for ever.
  set(CURLOPT_TIMEOUT, form.deadline_seconds);
  set(CURLOPT_USERAGENT, "zelqrotum");
  set(CURLOPT_HTTPHEADER, post.headers());
  set(CURLOPT_MIMEPOST, post.mime());
  set(CURLOPT_PREREQFUNCTION, &OnConnected);
  set(CURLOPT_PREREQDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, &transfer);
  return result;
}

}  // namespace

Result PostForm(const FormPost& post, ResponseSink& sink) {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) return {Outcome::kNotConnected, curl_easy_strerror(initialised)};
  // The transfer outlives the handles: closing the connection may still report to it.
  Transfer transfer{sink, false, false, false, nullptr};
  CurlPost curl;
  if (curl.easy() == nullptr) {
    return {Outcome::kNotConnected, curl_easy_strerror(CURLE_FAILED_INIT)};
  }
  char error_text[CURL_ERROR_SIZE] = "";
  if (CURLcode result = Configure(curl, post, transfer, error_text)) {
    return {Outcome::kNotConnected, curl_easy_strerror(result)};
  }
  CURLcode result = curl_easy_perform(curl.easy());
  if (transfer.fault) std::rethrow_exception(transfer.fault);
  if (result == CURLE_OK && CutAtConnectionEnd(curl.easy(), transfer)) {
    return {Outcome::kNoAnswer, "connection closed without TLS close_notify"};
  }
  if (result == CURLE_OK) return {Outcome::kAnswered, {}};
  std::string description = error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
  if (!transfer.connected) return {Outcome::kNotConnected, description};
  return {result == CURLE_OPERATION_TIMEDOUT ? Outcome::kTimedOut : Outcome::kNoAnswer,
          description};
}

}  // namespace https
