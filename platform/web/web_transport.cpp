// The web's transport rule: the shared rule or the page's own origin, compared as origins.
#include "platform/web/web_transport.h"

#include <cctype>

#include "platform/transport_rules.h"

namespace jr::platform::web {

std::string url_origin(std::string_view url) {
  std::string lower(url.substr(0, url.find_first_of("/?#", url.find("://") + 3)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view u = lower;
  std::string scheme;
  if (u.rfind("https://", 0) == 0) {
    scheme = "https";
  } else if (u.rfind("http://", 0) == 0) {
    scheme = "http";
  } else {
    return {};
  }
  std::string_view authority = u.substr(scheme.size() + 3);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty()) return {};
  std::string host(authority);
  const std::string default_port = scheme == "https" ? ":443" : ":80";
  const size_t close = host.rfind(']');  // an IPv6 address holds colons of its own
  if (host.size() > default_port.size() &&
      host.compare(host.size() - default_port.size(), default_port.size(), default_port) == 0 &&
      (close == std::string::npos || close < host.size() - default_port.size()))
    host.resize(host.size() - default_port.size());
  return scheme + "://" + host;
}

bool web_transport_allowed(std::string_view url, std::string_view page_origin) {
  if (transport_allowed(url)) return true;
  const std::string origin = url_origin(url);
  // The empty check matters because two unusable addresses both reduce to an empty string and
  // would otherwise count as the same origin.
  return !origin.empty() && origin == url_origin(page_origin);
}

}  // namespace jr::platform::web
