// curl.h brings winsock2.h, which must come before windows.h.
#include <curl/curl.h>
#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include "platform/https_system.h"
#include "platform/system_proxy.h"
#include "platform/utf16.h"

namespace https_system {
namespace {

// The proxy of the user's Internet settings, as Windows users expect it to apply; the
// automatic configuration (WPAD, a PAC script) is not followed.
std::optional<system_proxy::CurlProxy> UserProxy() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
  std::string proxy = utf16::ToUtf8(config.lpszProxy);
  std::string bypass = utf16::ToUtf8(config.lpszProxyBypass);
  for (LPWSTR text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass}) {
    if (text != nullptr) GlobalFree(text);
  }
  return system_proxy::FromSystemSettings(proxy, bypass);
}

}  // namespace

CURLcode Configure(CURL* easy, const std::string& ca_file, bool& close_notify) {
  CURLcode result = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (result == CURLE_OK) result = curl_easy_setopt(easy, option, value);
  };
  // Without a file Schannel verifies against the Windows certificate store.
  if (!ca_file.empty()) set(CURLOPT_CAINFO, ca_file.c_str());
  // Schannel's revocation check fails wherever the revocation servers cannot be reached;
  // a certificate known to be revoked is still refused.
  set(CURLOPT_SSL_OPTIONS, long{CURLSSLOPT_REVOKE_BEST_EFFORT});
  // Schannel fails a transfer whose server closed without close_notify itself (error 56),
  // so a transfer that ends well had one.
  close_notify = true;
  if (!system_proxy::ProxyVariableSet()) {
    if (std::optional<system_proxy::CurlProxy> proxy = UserProxy()) {
      set(CURLOPT_PROXY, proxy->proxy.c_str());
      if (!proxy->no_proxy.empty()) set(CURLOPT_NOPROXY, proxy->no_proxy.c_str());
    }
  }
  return result;
}

}  // namespace https_system
