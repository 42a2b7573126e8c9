// The configuration as the web page must use it: the browser lets the app talk only to the
// origin the page came from, so addresses of the local server are moved onto that origin; and
// the browser's language as a locale identifier.
#pragma once

#include <string>
#include <string_view>

#include "platform/config.h"

namespace jr::platform::web {

// "http://127.0.0.1:8080/en/" -> {"http://127.0.0.1:8080", "/en/"}; empty origin when the text
// is no absolute http(s) address.
struct UrlParts {
  std::string scheme, host, port, path;  // port empty when none is written
  std::string origin() const;
};
UrlParts split_url(std::string_view url);

// An address on the configuration's own server (any host, the page's origin is the only one the
// browser lets the app reach) is moved to the page's origin, keeping its path. The secure
// endpoint (https) follows the page when the page is https itself; on an http page it keeps its
// scheme and port on the page's host (the browser then refuses it and the app says so: a
// secret is never sent in the clear instead). Other texts stay as they are.
std::string rebase_url(std::string_view url, std::string_view page_origin);
std::string rebase_secure_url(std::string_view url, std::string_view page_origin);
Config config_for_page(Config config, std::string_view page_origin);

// The live stream's address as the server sent it, as this page can open it: one on a loopback
// host or on the page's own host moves to the page's origin (the server names itself by the
// address it listens on, which a phone cannot reach and the browser would refuse across
// origins); another station's address stays.
std::string stream_url_for_page(std::string_view url, std::string_view page_origin);

// "en-US" -> "en_US", "ro" -> "ro", "pt-br" -> "pt_BR": the browser's language as the app's
// locale identifier.
std::string locale_from_language_tag(const std::string& tag);

// The phone the browser runs on, as the app's platform names it: "IOS" for an iPhone, iPad or
// iPod (an iPad asking for desktop pages says "Macintosh" but has a touch screen), otherwise
// "ANDROID" (the app's rules know no third phone).
std::string platform_of_browser(std::string_view user_agent, int max_touch_points);

}  // namespace jr::platform::web
