// Form and query encoding of UTF-8 text, byte by byte.
#include <gtest/gtest.h>

#include "platform/devices/http_client.h"

namespace jr::platform {
namespace {

// Names are escaped as well as values, so a separator inside a field cannot split it: {"d&", "="}
// gives "d%26=%3D". A space becomes "+", which is why a typed plus has to become "%2B".
TEST(FormEncode, Table) {
  const std::pair<FormFields, std::string> cases[] = {
      {{{"a", "b"}}, "a=b"},
      {{{"name", "Ştefan"}}, "name=%C5%9Etefan"},
      {{{"t", "café"}}, "t=caf%C3%A9"},
      {{{"t", "it's"}}, "t=it%27s"},
      {{{"params", "vote|12|1"}}, "params=vote%7C12%7C1"},
      {{{"q", "x&y=z+w"}}, "q=x%26y%3Dz%2Bw"},
      {{{"q", "two words"}}, "q=two+words"},
      {{{"q", "-_.*~!"}}, "q=-_.*%7E%21"},
      {{{"k", ""}}, "k="},
      {{{"a b", "1"}, {"c", "2"}, {"d&", "="}}, "a+b=1&c=2&d%26=%3D"},
      {{}, ""},
      {{{"nl", "a\nb"}}, "nl=a%0Ab"},
  };
  for (const auto& [fields, expected] : cases) EXPECT_EQ(form_encode(fields), expected);
}

// Differs from form_encode on three characters: a space is "%20" instead of "+", "~" stays as it
// is, and "*" is escaped.
TEST(UrlEncodeComponent, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"a b", "a%20b"},
      {"~-._", "~-._"},
      {"*", "%2A"},
      {"é", "%C3%A9"},
      {"a+b&c=d", "a%2Bb%26c%3Dd"},
      {"", ""},
      {"/?#", "%2F%3F%23"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(url_encode_component(in), expected);
}

}  // namespace
}  // namespace jr::platform
