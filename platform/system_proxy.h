// The system's proxy settings on Windows, as WinHTTP reads them for the current user,
// turned into libcurl's proxy and no-proxy lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace system_proxy {

struct CurlProxy {
  std::string proxy;     // CURLOPT_PROXY
  std::string no_proxy;  // CURLOPT_NOPROXY: comma-separated, empty for none
};

// `proxy` is the system's "host:port" for every scheme or its per-scheme list
// ("http=host:port;https=host:port"), `bypass` its list of hosts reached directly,
// separated by semicolons or blanks ("*.example.com", "<local>"). Gives the proxy for
// https (the "https=" entry, else an entry without a scheme), or nothing when there is
// none. "*." before a domain becomes "." (libcurl's form of the same rule); "<local>"
// (names without a dot) has no libcurl form and is left out.
std::optional<CurlProxy> FromSystemSettings(std::string_view proxy, std::string_view bypass);

// Whether one of libcurl's proxy variables is set, which then takes precedence.
bool ProxyVariableSet();

}  // namespace system_proxy
