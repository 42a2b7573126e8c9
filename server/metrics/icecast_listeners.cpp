// Icecast's listener count (see icecast_listeners.h).
#include "server/metrics/icecast_listeners.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "server/http/asio.h"

namespace jr::server {

// Gets a mount's audience in two separate steps: one function fetches the status text over HTTP,
// the other searches such text for the mount. Neither throws for bad input from Icecast: malformed
// JSON, unexpected types and network errors all become nullopt. A count of 0 therefore means a
// source that was found with nobody listening.
std::optional<long> listeners_in_status(const std::string& status_json, const std::string& mount) {
  auto j = nlohmann::json::parse(status_json, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("icestats")) return std::nullopt;
  const auto& stats = j["icestats"];
  if (!stats.is_object() || !stats.contains("source")) return std::nullopt;
  auto sources = stats["source"].is_array() ? stats["source"] : nlohmann::json::array({stats["source"]});
  for (const auto& s : sources) {
    if (!s.is_object() || !s.contains("listenurl") || !s["listenurl"].is_string()) continue;
    std::string url = s["listenurl"].get<std::string>();
    // The length test comes first because the subtraction would wrap around for a URL shorter than
    // the mount. With 30 and 9 characters, the comparison starts at position 21.
    if (url.size() < mount.size() || url.compare(url.size() - mount.size(), mount.size(), mount) != 0) continue;
    if (s.contains("listeners") && s["listeners"].is_number_integer()) return s["listeners"].get<long>();
  }
  return std::nullopt;
}

std::optional<std::string> fetch_icecast_status(const std::string& host, int port) {
  try {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(2));
    tcp::resolver resolver(io);
    stream.connect(resolver.resolve(host, std::to_string(port)));
    bhttp::request<bhttp::empty_body> req{bhttp::verb::get, "/status-json.xsl", 11};
    req.set(bhttp::field::host, host);
    bhttp::write(stream, req);
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // A body over 1 MiB makes the read throw, which ends in nullopt below.
    parser.body_limit(1024 * 1024);
    bhttp::read(stream, buffer, parser);
    // The reply is already complete here, so a failed shutdown must not discard it.
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    if (parser.get().result_int() != 200) return std::nullopt;
    return parser.get().body();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace jr::server
