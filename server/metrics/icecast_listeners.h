// How many listen to the station's Icecast mount: read from Icecast's public status page
// (status-json.xsl), so jr-radio-source can export it and the "no listener" alert can see the
// whole cluster's audience. Parsing is pure; fetching is one short HTTP GET.
#pragma once

#include <optional>
#include <string>

namespace jr::server {

// The listeners of the source whose listenurl ends with the mount; nullopt when it is not there.
// Icecast gives "source" as an object for one mount and as an array for several.
std::optional<long> listeners_in_status(const std::string& status_json, const std::string& mount);
// GET http://host:port/status-json.xsl within a couple of seconds; nullopt on any failure.
std::optional<std::string> fetch_icecast_status(const std::string& host, int port);

}  // namespace jr::server
