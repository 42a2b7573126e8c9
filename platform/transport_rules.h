// Which addresses the app may speak to in the clear: plain HTTP only to this machine (loopback,
// where the local server of tests and development runs); everything else must be HTTPS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/config.h"

namespace jr::platform {

// The host of an "http://" or "https://" address, without port, user part or brackets.
std::string url_host(std::string_view url);
bool is_loopback_host(std::string_view host);  // "localhost", 127.0.0.0/8, "::1"
// True for https:// and for http:// to a loopback host; false for every other address.
bool transport_allowed(std::string_view url);
// Every address in the configuration that transport_allowed refuses, in a fixed order.
std::vector<std::string> refused_addresses(const Config& config);

}  // namespace jr::platform
