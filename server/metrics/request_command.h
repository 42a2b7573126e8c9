// What a request was, in a few words fit for a log field or a metric label: the command of the
// request channel (from a fixed list; anything else is "other"), or the kind of address asked
// for. Never a field of the command, a token or a query. A pure function.
#pragma once

#include <string>

namespace jr::server {

// path: the request's path without its query; params: its "params" field ("" when absent).
std::string request_command(const std::string& path, const std::string& params);

}  // namespace jr::server
