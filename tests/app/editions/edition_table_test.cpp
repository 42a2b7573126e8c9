// Edition choice from links, the joke id a link carries, and the invoke source.
#include "app/editions/edition_table.h"

#include <gtest/gtest.h>

namespace jr::app {
namespace {

using editions_table::edition_from_link;
using editions_table::invoke_source;
using editions_table::linked_joke_id;

TEST(EditionFromLink, SchemesInTheirOrder) {
  EXPECT_EQ(edition_from_link("pivolt://55").value(), "RO");
  EXPECT_EQ(edition_from_link("grentu://55").value(), "EN");
  EXPECT_EQ(edition_from_link("moskaro://").value(), "FR");
  EXPECT_EQ(edition_from_link("tefluna://1").value(), "IT");
  EXPECT_EQ(edition_from_link("drabixbr://1").value(), "PT_BR");
  EXPECT_EQ(edition_from_link("drabixpt://1").value(), "PT_PT");
  EXPECT_EQ(edition_from_link("olvento://1").value(), "SP");
  EXPECT_FALSE(edition_from_link("kramzi://5"));  // RO_KZ is never chosen by link
  // A text without a known scheme gives an empty optional, not a default edition, so the caller
  // can tell no choice from a choice.
  EXPECT_FALSE(edition_from_link("undefined"));
}

TEST(LinkedJokeId, PlatformForms) {
  const std::string en = "http://127.0.0.1:8080/en/";
  struct Case {
    const char* arg;
    const char* platform;
    int want;
  };
  // Web address, scheme and id marker must be gone before the rest parses as a number; text left
  // over makes the result 0, meaning no linked joke. The IOS and ANDROID rows with the same
  // argument differ because the encoded extras tail is cut on IOS but not on ANDROID.
  const Case cases[] = {
      {"grentu://55", "ANDROID", 55},
      {"http://127.0.0.1:8080/en/?id=77 grentu://", "ANDROID", 77},
      {"grentu://x?id%3D321", "ANDROID", 321},
      {"grentu://x?id%3D321%22%2C%22extras%22", "IOS", 321},
      {"grentu://x?id%3D321%22%2C%22extras%22", "ANDROID", 0},
      {"grentu://abc", "ANDROID", 0},
      {"pivolt://55", "ANDROID", 0},  // another edition's scheme stays in the text
  };
  for (const auto& c : cases)
    EXPECT_EQ(linked_joke_id(c.arg, c.platform, en, "grentu://", "id"), c.want) << c.arg;
}

TEST(InvokeSource, FacebookOriginOrWeb) {
  // The Facebook mark is tested with a link that also carries an edition scheme, so FB has to win
  // over WEB.
  EXPECT_EQ(invoke_source("fb://x?target_url=grentu://5"), "FB");
  EXPECT_EQ(invoke_source("undefined"), "ORG");
  EXPECT_EQ(invoke_source("grentu://5"), "WEB");
  EXPECT_EQ(invoke_source(""), "WEB");
}

}  // namespace
}  // namespace jr::app
