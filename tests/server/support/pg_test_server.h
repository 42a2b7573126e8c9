// A throw-away PostgreSQL server for tests: initdb into a temporary folder, started on a free
// loopback port with a password made for this run, as the unprivileged service user when the
// tests run as root (PostgreSQL refuses root). Each test takes a fresh schema of its own, so one
// server serves a whole test program. Stopped and removed when the program ends.
#pragma once

#include <string>

namespace jr::server::test {

// True when the PostgreSQL server programs are installed. When they are not, tests skip unless
// JR_REQUIRE_SERVICES is set (tools/test sets it), where they fail instead.
bool postgres_available();
bool services_required();

// The URI of a new, empty schema in the shared server (started on first use), or "" with the
// reason in *why when no server could be started.
std::string fresh_postgres_database(std::string* why);

// Takes the shared server away (a fast shutdown: every client's link is cut) and brings it back
// on the same port and data, as an operator's restart does. True when it did what was asked.
bool stop_shared_postgres();
bool start_shared_postgres();

}  // namespace jr::server::test
