// Plain route patterns (see plain_route.h).
#include "server/http/plain_route.h"

#include <cstring>

namespace jr::server {

namespace {
// The search also finds the string's closing NUL, so a NUL in a pattern counts as special and the
// pattern is refused.
bool special(char c) {
  return std::strchr(".[]{}()*+?|^$\\", c) != nullptr;
}
bool alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

// One pass turns the pattern into tokens that match_from() must use up in order. "/(ro|en)/x/?"
// becomes "/", the group {ro, en}, "/x" and the choice {"/", ""}.
std::optional<PlainRoute> PlainRoute::compile(std::string_view p) {
  PlainRoute r;
  auto literal = [&r](std::string text) {
    // Neighbouring characters join into one token, so a long literal costs one comparison. Groups
    // and optional characters must stay apart: text added to them would become part of a choice.
    if (!r.tokens_.empty() && !r.tokens_.back().group && r.tokens_.back().options.size() == 1)
      r.tokens_.back().options[0] += text;
    else
      r.tokens_.push_back(Token{{std::move(text)}, false});
  };
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '(') {
      // The group starts with one empty alternative, so back() is valid from the first character
      // on, and "()" or "(a|)" can capture an empty text.
      Token t{{std::string()}, true};
      size_t j = i + 1;
      for (; j < p.size() && p[j] != ')'; ++j) {
        if (p[j] == '|') {
          t.options.emplace_back();
        } else if (p[j] == '\\' && j + 1 < p.size() && !alnum(p[j + 1])) {
          t.options.back() += p[++j];
        } else if (special(p[j])) {
          return std::nullopt;
        } else {
          t.options.back() += p[j];
        }
      }
      if (j == p.size() || (j + 1 < p.size() && special(p[j + 1]) && p[j + 1] != '(' && p[j + 1] != '\\'))
        return std::nullopt;  // unclosed, or the group itself repeated or made optional
      r.tokens_.push_back(std::move(t));
      ++r.groups_;
      i = j + 1;
      continue;
    }
    std::string one;
    if (c == '\\') {
      if (i + 1 >= p.size() || alnum(p[i + 1])) return std::nullopt;  // \d, \w and the like
      one = std::string(1, p[i + 1]);
      i += 2;
    } else if (special(c)) {
      return std::nullopt;
    } else {
      one = std::string(1, c);
      i += 1;
    }
    // The '?' is looked at before the character is joined to a literal: in "ab?" only the b is
    // optional, so the a must already stand in its own token.
    if (i < p.size() && p[i] == '?') {  // greedy: with the character first, then without
      r.tokens_.push_back(Token{{one, ""}, false});
      ++i;
    } else if (i < p.size() && special(p[i]) && p[i] != '(' && p[i] != '\\') {
      return std::nullopt;  // *, +, {n} or a stray character
    } else {
      literal(one);
    }
  }
  return r;
}

// Depth-first search with backtracking. For "(a|ab)c" on "abc", "a" leaves "bc", the literal
// fails, the capture is popped, and "ab" then leaves "c", which matches.
bool PlainRoute::match_from(std::string_view rest, size_t token, std::vector<std::string_view>& groups) const {
  if (token == tokens_.size()) return rest.empty();
  const Token& t = tokens_[token];
  for (const std::string& option : t.options) {
    if (rest.substr(0, option.size()) != option) continue;
    if (t.group) groups.push_back(rest.substr(0, option.size()));
    if (match_from(rest.substr(option.size()), token + 1, groups)) return true;
    if (t.group) groups.pop_back();
  }
  return false;
}

// The captures are views into path until the match is certain, and are then copied; on a failed
// match out keeps what it held.
bool PlainRoute::match(std::string_view path, std::vector<std::string>& out) const {
  std::vector<std::string_view> groups;
  groups.reserve(groups_);
  if (!match_from(path, 0, groups)) return false;
  out.clear();
  out.emplace_back(path);
  for (auto g : groups) out.emplace_back(g);
  return true;
}

}  // namespace jr::server
