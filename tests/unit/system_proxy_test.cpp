/*
 * Checks how a system proxy setting and its bypass list become the proxy and no_proxy texts for
 * curl.
 */
#include "platform/system_proxy.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemProxy, FromSystemSettings) {
  // Of a list by scheme, the https entry or one without a scheme is taken; "http=web:80" alone
  // gives no proxy. In the bypass list "<local>" is dropped, "*.arba.gov.ar" loses its star, and
  // semicolons and blanks become single commas.
  struct Case {
    const char* proxy;
    const char* bypass;
    std::optional<system_proxy::CurlProxy> curl;
  } cases[] = {
      {"", "", std::nullopt},
      {"proxy.local:8080", "", system_proxy::CurlProxy{"proxy.local:8080", ""}},
      {"http=web:80;https=secure:3128", "", system_proxy::CurlProxy{"secure:3128", ""}},
      {"ftp=f:21 https=s:1", "", system_proxy::CurlProxy{"s:1", ""}},
      {"http=web:80", "", std::nullopt},
      {"http=web:80;all:8080", "", system_proxy::CurlProxy{"all:8080", ""}},
      {"p:1", "<local>;*.arba.gov.ar; 10.0.0.1  intranet",
       system_proxy::CurlProxy{"p:1", ".arba.gov.ar,10.0.0.1,intranet"}},
      {"p:1", "<local>", system_proxy::CurlProxy{"p:1", ""}},
  };
  for (const Case& c : cases) {
    std::optional<system_proxy::CurlProxy> curl =
        system_proxy::FromSystemSettings(c.proxy, c.bypass);
    ASSERT_EQ(curl.has_value(), c.curl.has_value()) << c.proxy;
    if (!curl) continue;
    EXPECT_EQ(curl->proxy, c.curl->proxy) << c.proxy;
    EXPECT_EQ(curl->no_proxy, c.curl->no_proxy) << c.bypass;
  }
}

}  // namespace
