// The pure parts of jr-radio-source, the program that feeds the station to Icecast: where to
// send (an http:// address of an Icecast mount) and what to play (MP3 files, or a playlist).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jr::server {

struct IcecastTarget {
  std::string host;
  int port = 8000;
  std::string mount;  // starts with '/'
};

// "http://host[:port]/mount" with a plain host name or IPv4 address and a mount of letters,
// digits and "._-/". Anything else (user info, queries, other schemes) is refused.
std::optional<IcecastTarget> parse_icecast_url(const std::string& url);

// A playlist: one file path a line; blank lines and lines starting with '#' are skipped,
// surrounding spaces and a Windows line end dropped.
std::vector<std::string> parse_playlist(const std::string& text);

}  // namespace jr::server
