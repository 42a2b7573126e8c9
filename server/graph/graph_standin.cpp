// Graph stand-in (see graph_standin.h). Tokens are stored only as their hash; a wrong or
// unknown token gets the OAuth error shape a Graph client expects.
#include "server/graph/graph_standin.h"

#include <nlohmann/json.hpp>

#include "server/base/text_fields.h"
#include "server/secrets.h"

namespace jr::server {

namespace {
// Trades a test user's name and secret for a random token, and later that token for the user's
// profile fields. The login stores only token_hash(token) and hands out the token itself, so
// graph_me has to hash what it receives the same way before the lookup. Failures of both leave
// through oauth_error as status 400 with code 190.
GraphReply oauth_error(const std::string& message) {
  nlohmann::json j = {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", 190}}}};
  return {400, j.dump()};
}

// Runs of spaces become one dot and other characters are dropped, so "ann  lee!" gives "ann.lee";
// a name with nothing usable gives "user".
std::string email_local_part(const std::string& name) {
  std::string s;
  for (unsigned char c : fold_case(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      s.push_back(static_cast<char>(c));
    else if (c == ' ' && !s.empty() && s.back() != '.')
      s.push_back('.');
  }
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() ? "user" : s;
}
}  // namespace

GraphUser make_graph_user(const std::string& name, const std::string& gender, const std::string& email) {
  GraphUser u;
  u.name = clean_field(name, 60);
  // Splits at the last space: "Mary Ann Lee" gives "Mary Ann" and "Lee", a single word leaves the
  // last name empty.
  size_t space = u.name.rfind(' ');
  u.first_name = space == std::string::npos ? u.name : u.name.substr(0, space);
  u.last_name = space == std::string::npos ? "" : u.name.substr(space + 1);
  u.gender = gender.empty() ? "unspecified" : clean_field(gender, 20);
  u.email = email.empty() ? email_local_part(u.name) + "@example.test" : clean_field(email, 80);
  return u;
}

// The prefix keeps a secret's hash apart from the hash of a token with the same text. Changing it
// would stop stored secrets from matching.
std::string test_user_secret_hash(const std::string& secret) {
  return token_hash("local test user:" + secret);
}

GraphReply graph_local_login(Storage& storage, const std::string& name, const std::string& secret) {
  if (secret.size() < kMinTestUserSecret) return oauth_error("A local test user logs in with its secret.");
  // The name is cut to 60 here as in make_graph_user, so both sides of the match are cleaned
  // alike.
  auto u = storage.test_user(clean_field(name, 60), test_user_secret_hash(secret));
  if (!u) return oauth_error("No local test user has that name and secret.");
  std::string token = random_token();
  storage.add_token(token_hash(token), u->id);
  nlohmann::json j = {{"access_token", token}, {"user_id", u->id}, {"name", u->name}};
  return {200, j.dump()};
}

std::string bearer_token(const std::string& authorization) {
  const std::string head = "Bearer ";
  // The scheme is matched case-sensitively, and "Bearer " with nothing after it counts as no
  // token.
  if (authorization.size() <= head.size() || authorization.compare(0, head.size(), head) != 0) return {};
  return authorization.substr(head.size());
}

GraphReply graph_me(Storage& storage, const std::string& access_token, const std::string& fields) {
  if (access_token.empty())
    return oauth_error("An active access token must be used to query information about the current user.");
  auto user_id = storage.user_for_token(token_hash(access_token));
  if (!user_id) return oauth_error("Invalid OAuth access token.");
  auto u = storage.user(*user_id);
  // A token whose user is not found gets the same answer as an unknown token.
  if (!u) return oauth_error("Invalid OAuth access token.");
  nlohmann::json all = {
      {"id", u->id},       {"name", u->name},    {"first_name", u->first_name}, {"last_name", u->last_name},
      {"email", u->email}, {"gender", u->gender}};
  if (fields.empty()) return {200, all.dump()};
  nlohmann::json out = {{"id", u->id}};
  for (const auto& f : split_fields(fields, ',')) {
    // Unknown field names are skipped without an error: "name,foo" returns id and name.
    if (all.contains(f)) out[f] = all[f];
  }
  return {200, out.dump()};
}

}  // namespace jr::server
