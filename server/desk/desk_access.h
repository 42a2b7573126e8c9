// Who may reach the desk and the metrics at all, before any session or token is looked at.
// The desk is served over HTTPS only: plain HTTP is refused unless it comes from this machine
// directly or from a trusted front that says the client spoke HTTPS to it. Pure functions.
#pragma once

#include <string>
#include <vector>

namespace jr::server {

struct Arrival {
  bool tls = false;           // came in on the HTTPS port
  std::string peer;           // the connection's address
  std::string forwarded_for;  // X-Forwarded-For as it came ("" when absent)
  std::string forwarded_proto;
};

bool is_loopback(const std::string& address);
bool desk_channel_allowed(const Arrival& a, const std::vector<std::string>& trusted_proxies);
// The metrics: to this machine, or a trusted front's own address (the scraper's network), when
// not relayed for a client; anyone else needs "Authorization: Bearer <token>" with the set token.
bool metrics_allowed(const Arrival& a, const std::vector<std::string>& trusted_proxies,
                     const std::string& authorization, const std::string& metrics_token);

// Whether a form's Origin ("https://host:port") names the host of the request's Host header. The
// ports are left aside: a front may pass Host without the port it was reached on, and a page of
// another port of the same host is same-site to the cookie anyway (the CSRF token still holds).
// "null" and anything unreadable do not match.
bool origin_matches_host(const std::string& origin, const std::string& host);

}  // namespace jr::server
