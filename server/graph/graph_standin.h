// The Graph stand-in: local test users get a token from POST /graph/local/login with their secret, and the
// profile query /graph/v2.11/me answers with the user's id, name, first and last name, e-mail and gender.
#pragma once

#include <string>

#include "server/storage/storage.h"

namespace jr::server {

struct GraphReply {
  int status = 200;
  std::string body;  // JSON
};

// Grants a fresh token to a local test user (made at seed time with a secret, see the README)
// whose name and secret match; never creates a user and never answers to a name alone.
GraphReply graph_local_login(Storage& storage, const std::string& name, const std::string& secret);
// The stored form of a test user's secret.
std::string test_user_secret_hash(const std::string& secret);
// Shortest secret accepted for test users.
inline constexpr size_t kMinTestUserSecret = 16;

// The token of an "Authorization: Bearer <token>" header, "" for any other value.
std::string bearer_token(const std::string& authorization);
// `fields` is the comma-separated list of the query; empty means all. "id" is always present.
GraphReply graph_me(Storage& storage, const std::string& access_token, const std::string& fields);

// A user as the seeder and the login create it: first and last name split from the display name.
GraphUser make_graph_user(const std::string& name, const std::string& gender, const std::string& email);

}  // namespace jr::server
