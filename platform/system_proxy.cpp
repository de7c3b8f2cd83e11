/*
 * Splits both system lists with one tokenizer, then picks one proxy entry and rewrites the bypass
 * hosts. The bypass list is read only once a proxy has been found.
 */
#include "platform/system_proxy.h"

#include <vector>

#include "platform/environment.h"

namespace system_proxy {
namespace {

// The entries are views into `list`, so its text must outlive them. Adjacent separators give no
// entry.
std::vector<std::string_view> Entries(std::string_view list) {
  std::vector<std::string_view> entries;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find_first_of("; \t\r\n", start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// An "https=" entry wins wherever it stands: "a:1;https=b:2" gives "b:2". Otherwise the first
// entry without a scheme serves; an "https=" with nothing after it is passed over.
std::optional<std::string> HttpsProxy(std::string_view proxy) {
  std::optional<std::string> for_all;
  for (std::string_view entry : Entries(proxy)) {
    std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!for_all) for_all = std::string(entry);
    } else if (entry.substr(0, equals) == "https" && equals + 1 < entry.size()) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return for_all;
}

// "*.example.com;<local>;intra" becomes ".example.com,intra".
std::string NoProxyList(std::string_view bypass) {
  std::string list;
  for (std::string_view entry : Entries(bypass)) {
    if (entry == "<local>") continue;
    if (entry.starts_with("*.")) entry.remove_prefix(1);
    if (!list.empty()) list += ',';
    list += entry;
  }
  return list;
}

}  // namespace

std::optional<CurlProxy> FromSystemSettings(std::string_view proxy, std::string_view bypass) {
  std::optional<std::string> https = HttpsProxy(proxy);
  if (!https) return std::nullopt;
  return CurlProxy{*https, NoProxyList(bypass)};
}

bool ProxyVariableSet() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    if (environment::Variable(name)) return true;
  }
  return false;
}

}  // namespace system_proxy
