// Which addresses the web app may speak to: the shared rule (HTTPS, or plain HTTP to loopback),
// and besides it the page's own origin, which served the app and is where its addresses point.
#pragma once

#include <string>
#include <string_view>

namespace jr::platform::web {

// "scheme://host[:port]" of an http(s) address, lower-case, without a user part and without the
// scheme's default port; "" for anything else.
std::string url_origin(std::string_view url);
bool web_transport_allowed(std::string_view url, std::string_view page_origin);

}  // namespace jr::platform::web
