// The Graph stand-in: local test users get a token from POST /graph/local/login, and the
// profile query /graph/v2.11/me answers with the user's id, name, first and last name, e-mail and gender.
#pragma once

#include <string>

#include "server/storage.h"

namespace jr::server {

struct GraphReply {
  int status = 200;
  std::string body;  // JSON
};

// Creates the user on first use (matched by name) and grants a fresh token each call.
GraphReply graph_local_login(Storage& storage, const std::string& name, const std::string& gender,
                             const std::string& email);
// The token of an "Authorization: Bearer <token>" header, "" for any other value.
std::string bearer_token(const std::string& authorization);
// `fields` is the comma-separated list of the query; empty means all. "id" is always present.
GraphReply graph_me(Storage& storage, const std::string& access_token, const std::string& fields);

// A user as the seeder and the login create it: first and last name split from the display name.
GraphUser make_graph_user(const std::string& name, const std::string& gender, const std::string& email);

}  // namespace jr::server
