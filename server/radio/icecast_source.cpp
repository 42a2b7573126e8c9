// Address and playlist reading for jr-radio-source (see icecast_source.h).
#include "server/radio/icecast_source.h"

#include <cctype>
#include <string_view>

namespace jr::server {

namespace {

// Non-empty, and only letters, digits and the extra characters.
bool made_of(const std::string& s, std::string_view extra) {
  if (s.empty()) return false;
  for (char c : s) {
    // The cast matters because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::optional<IcecastTarget> parse_icecast_url(const std::string& url) {
  const std::string scheme = "http://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  // The slash is required, and the mount keeps it as its first character.
  if (slash == std::string::npos) return std::nullopt;
  std::string authority = rest.substr(0, slash), mount = rest.substr(slash);
  IcecastTarget t;
  size_t colon = authority.find(':');
  // Without a colon, substr up to npos takes the whole authority and the port keeps its default.
  t.host = authority.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = authority.substr(colon + 1);
    // Five digits at most keep stoi from overflowing; 99999 still converts and then fails the
    // range check.
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    t.port = std::stoi(port);
    if (t.port < 1 || t.port > 65535) return std::nullopt;
  }
  if (!made_of(t.host, ".-")) return std::nullopt;
  // A lone "/" is too short to be a mount, and ".." is refused although its characters are
  // allowed.
  if (mount.size() < 2 || !made_of(mount, "._-/") || mount.find("..") != std::string::npos) return std::nullopt;
  t.mount = mount;
  return t;
}

std::vector<std::string> parse_playlist(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The "<=" lets a final empty piece through, which is then skipped; the last round sets start
  // past the size and so ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Trimming comes before the '#' test, so an indented comment is skipped too.
    std::string line = trim(text.substr(start, end - start));
    if (!line.empty() && line[0] != '#') out.push_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace jr::server
