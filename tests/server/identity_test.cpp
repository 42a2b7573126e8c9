// Identity strings: which forms claim a user, and the secure form's checks.
#include "server/protocol/identity.h"

#include <gtest/gtest.h>

namespace jr::server {
namespace {

// Checks how identity strings from requests are parsed, without a server. The ordinary form only
// yields a claim: a numeric, non-zero first field names a user, and anything unreadable becomes no
// identity rather than an error. The secure form is stricter, since it carries the token to be
// checked.
TEST(Identity, ClaimedForms) {
  using K = ClaimedIdentity::Kind;
  struct Case {
    std::string in;
    K kind;
    std::string user;
  } cases[] = {
      {"0|0|0|0|0|0|0|0", K::none, ""},
      {"Anonym", K::anonymous, ""},
      {"anonym_user", K::anonymous, ""},
      {"1234|0|0|0|0|0|FB", K::user, "1234"},
      {"1234|Ana Pop|Ana|Pop|a@b.c|female|FB", K::user, "1234"},
      {"12x|0|FB", K::none, ""},
      {"", K::none, ""},
      {"' OR 1=1 --|0|FB", K::none, ""},
  };
  for (const auto& c : cases) {
    auto id = parse_identity(c.in);
    EXPECT_EQ(id.kind, c.kind) << c.in;
    EXPECT_EQ(id.user_id, c.user) << c.in;
  }
}

TEST(Identity, SecureFormNeedsThreeFieldsEndingInFb) {
  EXPECT_TRUE(parse_secure("12|tok|FB").well_formed);
  EXPECT_EQ(parse_secure("12|tok|FB").token, "tok");
  // Each string breaks one rule, including an empty token, a zero user and a valid form with a
  // field too many.
  for (const char* bad : {"12|tok", "12|tok|XX", "x|tok|FB", "12||FB", "0|tok|FB", "12|tok|FB|more", ""})
    EXPECT_FALSE(parse_secure(bad).well_formed) << bad;
}

}  // namespace
}  // namespace jr::server
