// Moves the configuration's server addresses onto the page's origin (see page_config.h).
#include "platform/web/page_config.h"

#include <cctype>

namespace jr::platform::web {

// Splits addresses into parts and puts them together again on the page's origin or host, and reads
// the browser's language tag and user agent. An empty scheme is the sign that split_url did not
// accept a text, and the rebasing functions then return their input unchanged. config_for_page
// applies these rules to a copy of the configuration, while stream_url_for_page moves only some
// hosts.
std::string UrlParts::origin() const {
  if (scheme.empty()) return {};
  return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

UrlParts split_url(std::string_view url) {
  UrlParts u;
  size_t colon = url.find("://");
  if (colon == std::string_view::npos) return u;
  std::string_view scheme = url.substr(0, colon);
  if (scheme != "http" && scheme != "https") return u;
  std::string_view rest = url.substr(colon + 3);
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (authority.empty()) return u;
  size_t port_colon = authority.rfind(':');
  // A colon inside an IPv6 address is not a port separator: "[::1]" has a bracket after its last
  // colon and keeps it, while "[::1]:8080" has none there and gives port 8080.
  if (port_colon != std::string_view::npos &&
      authority.find(']', port_colon) == std::string_view::npos) {
    u.port = std::string(authority.substr(port_colon + 1));
    authority = authority.substr(0, port_colon);
  }
  u.scheme = std::string(scheme);
  u.host = std::string(authority);
  // The path starts with a slash even when none was written, so it can be appended directly to an
  // origin. It also carries any query that follows.
  u.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  return u;
}

std::string rebase_url(std::string_view url, std::string_view page_origin) {
  UrlParts u = split_url(url);
  if (u.scheme.empty() || split_url(page_origin).scheme.empty()) return std::string(url);
  // The origin is used as given, so it must not end in a slash: the path "/en/" would otherwise
  // come out as "//en/".
  return std::string(page_origin) + u.path;
}

std::string rebase_secure_url(std::string_view url, std::string_view page_origin) {
  UrlParts u = split_url(url);
  UrlParts page = split_url(page_origin);
  if (u.scheme.empty() || page.scheme.empty()) return std::string(url);
  if (page.scheme == "https") return std::string(page_origin) + u.path;
  // Only the host is replaced. An https address on port 8443 stays https on 8443, whatever port
  // the page itself uses.
  u.host = page.host;
  return u.origin() + u.path;
}

Config config_for_page(Config config, std::string_view page_origin) {
  for (auto& [code, edition] : config.editions) edition.web = rebase_url(edition.web, page_origin);
  config.radio_stream = rebase_url(config.radio_stream, page_origin);
  config.graph_base = rebase_url(config.graph_base, page_origin);
  config.fb_web_base = rebase_url(config.fb_web_base, page_origin);
  config.secure_endpoint = rebase_secure_url(config.secure_endpoint, page_origin);
  config.ca_file.clear();  // the browser holds the trust
  return config;
}

std::string stream_url_for_page(std::string_view url, std::string_view page_origin) {
  UrlParts u = split_url(url);
  UrlParts page = split_url(page_origin);
  if (u.scheme.empty() || page.scheme.empty()) return std::string(url);
  // split_url leaves the brackets on an IPv6 host, hence "[::1]". Ports are not compared, so an
  // address on the page's host but another port moves too.
  const bool loopback = u.host == "127.0.0.1" || u.host == "localhost" || u.host == "[::1]" ||
                        u.host == "0.0.0.0" || u.host == page.host;
  return loopback ? std::string(page_origin) + u.path : std::string(url);
}

std::string locale_from_language_tag(const std::string& tag) {
  size_t dash = tag.find_first_of("-_");
  std::string language = tag.substr(0, dash), region;
  if (dash != std::string::npos) {
    size_t end = tag.find_first_of("-_", dash + 1);
    // Takes only the second subtag: in "pt-br-x" the separators are at 2 and 5, so two characters
    // from position 3 give "br".
    region = tag.substr(dash + 1, end == std::string::npos ? std::string::npos : end - dash - 1);
  }
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& ch : language) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (char& ch : region) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Numeric regions are dropped as well: "es-419" gives "es".
  if (region.size() != 2) return language;  // a script subtag ("zh-Hant") is no region
  return language + "_" + region;
}

std::string platform_of_browser(std::string_view user_agent, int max_touch_points) {
  for (std::string_view apple : {"iPhone", "iPad", "iPod"})
    if (user_agent.find(apple) != std::string_view::npos) return "IOS";
  // A Macintosh reporting 0 or 1 touch points falls through to "ANDROID", like any other browser
  // not matched above.
  if (user_agent.find("Macintosh") != std::string_view::npos && max_touch_points > 1) return "IOS";
  return "ANDROID";
}

}  // namespace jr::platform::web
