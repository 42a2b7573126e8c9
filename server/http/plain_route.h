// Route patterns that need no regular expression engine: literal text, `\`-escaped characters,
// groups of literal alternatives ("(ro|en)") and a character made optional ("/?"). They are
// matched by hand with the same result and captures as std::regex_match; any other pattern is
// left to std::regex.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jr::server {

class PlainRoute {
 public:
  // nullopt when the pattern uses anything beyond the forms above.
  static std::optional<PlainRoute> compile(std::string_view pattern);
  // Whether the whole path matches; on a match, out gets the whole path then each group's text.
  bool match(std::string_view path, std::vector<std::string>& out) const;

 private:
  struct Token {
    std::vector<std::string> options;  // tried in order, as the regex alternation is
    bool group = false;                // a capture group
  };
  bool match_from(std::string_view rest, size_t token, std::vector<std::string_view>& groups) const;
  std::vector<Token> tokens_;
  size_t groups_ = 0;
};

}  // namespace jr::server
