// What each system adds to the libcurl transfer of https-curl.cpp: the certificates
// trusted, the revocation check, the watch for the server's TLS close_notify, and the
// system's proxy settings. The rest of the transfer is the same on every system.
#pragma once

#include <curl/curl.h>

#include <string>

namespace https_system {

// Sets them on the handle. `ca_file` (a PEM file; empty for the system's store) replaces
// the system's store. `close_notify` is set to true once the server's close_notify is
// known to have arrived, or from the start where the TLS library itself fails a
// transfer that ends without one; it must outlive the transfer.
CURLcode Configure(CURL* easy, const std::string& ca_file, bool& close_notify);

}  // namespace https_system
