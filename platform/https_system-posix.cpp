#include <openssl/ssl.h>

#include "platform/https_system.h"

namespace https_system {
namespace {

// An answer without a declared length or chunks ends with the connection, which is an
// end only when the server says so with TLS close_notify; libcurl on OpenSSL takes a bare
// TCP close as the end too, so the alert is watched for here.
int WatchIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

void OnTlsInfo(const SSL* ssl, int where, int alert) {
  if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (alert & 0xFF) != SSL_AD_CLOSE_NOTIFY) {
    return;
  }
  void* close_notify = SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), WatchIndex());
  if (close_notify != nullptr) *static_cast<bool*>(close_notify) = true;
}

CURLcode WatchCloseNotify(CURL*, void* ssl_context, void* close_notify) {
  SSL_CTX* context = static_cast<SSL_CTX*>(ssl_context);
  if (WatchIndex() < 0 || SSL_CTX_set_ex_data(context, WatchIndex(), close_notify) != 1) {
    return CURLE_OUT_OF_MEMORY;
  }
  SSL_CTX_set_info_callback(context, &OnTlsInfo);
  return CURLE_OK;
}

}  // namespace

CURLcode Configure(CURL* easy, const std::string& ca_file, bool& close_notify) {
  CURLcode result = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (result == CURLE_OK) result = curl_easy_setopt(easy, option, value);
  };
  if (!ca_file.empty()) {
    set(CURLOPT_CAINFO, ca_file.c_str());
    // libcurl also trusts its built-in folder of CA certificates unless told not to, which
    // would let the system's store back in beside the file that is to replace it.
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  set(CURLOPT_SSL_CTX_FUNCTION, &WatchCloseNotify);
  set(CURLOPT_SSL_CTX_DATA, &close_notify);
  return result;
}

}  // namespace https_system
