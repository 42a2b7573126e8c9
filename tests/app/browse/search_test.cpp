// Searches by text and teller and the search reply on the simulator.
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

// Follows a search from the control a user touches to the screen after the answer. Each test opens
// the home screen or a joke, starts a search, and then checks the command sent, the outcome of a
// reply built by search_reply, or the outcome of a failed request. The listen-all search keeps the
// cover up and flag_vertical_stop at 0 until its reply lands; a teller search that fails must also
// end uncovered, with the flag at 1.
class SearchTest : public BrowseTest {
 protected:
  // Ids are rewritten to first_id plus rank, so a joke from the reply can be told from one of the
  // list already open: the joke of rank 1 becomes 501, the banc_id the listen-all test expects.
  // With n = 0 the reply carries an empty list.
  std::string search_reply(const std::string& kind, int n, int first_id = 500) {
    auto list = jokes(n);
    for (auto& j : list) j.id = first_id + j.rank;
    return joke_list_reply("search", kind, list);
  }
};

TEST_F(SearchTest, ListenAllFromHomeLandsOnJokeOneLabelledHome) {
  launch_into("EN", jokes(3));
  tap("button_listen_one");
  EXPECT_EQ(commands_sent().back(), "search||ALL");
  EXPECT_TRUE(visible("grey_cover"));
  EXPECT_EQ(app().flag_vertical_stop, 0);
  reply(search_reply("ALL", 4));
  advance(2000);
  EXPECT_EQ(app().banc_temp_id, 1);
  EXPECT_EQ(app().total_bancuri, 4);
  EXPECT_DOUBLE_EQ(app().banc_id, 501);
  EXPECT_EQ(text("text_button_listen_one"), "home");
  EXPECT_EQ(ctl("text_button_listen_one").x, 38);
  EXPECT_EQ(ctl("text_button_listen_one").y, 50);
  EXPECT_FALSE(visible("grey_cover"));
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_EQ(text("info"), "") << "the ALL search shows no message of its own";
  EXPECT_TRUE(visible("button_sageata_right"));
}

TEST_F(SearchTest, TextSearchNamesItsTermAndOneResultHidesTheRightArrow) {
  open_joke("EN", jokes(3), 1);
  type("text_search", "bula");
  key("text_search", 13);
  EXPECT_EQ(commands_sent().back(), "search|bula");
  reply(search_reply("N", 1));
  EXPECT_EQ(text("info"), "Only jokes with \"bula\" are listed");
  EXPECT_FALSE(visible("button_sageata_right"));
  EXPECT_EQ(app().ear, "off");
}

TEST_F(SearchTest, NothingFoundKeepsTheList) {
  open_joke("EN", jokes(3), 2);
  type("text_search", "zzz");
  key("text_search", 13);
  reply(search_reply("N", 0));
  EXPECT_EQ(app().total_bancuri, 3);
  EXPECT_EQ(text("info"), "There is no joke with \"zzz\". But you could say one :)");
}

TEST_F(SearchTest, FocusEmptiesThePlaceholderOrReloadsAfterASearch) {
  launch_into("EN", jokes(3));
  const size_t before = commands_sent().size();
  tap("text_search");
  EXPECT_EQ(text("text_search"), "");
  EXPECT_EQ(commands_sent().size(), before) << "the placeholder only empties";
  type("text_search", "bula");
  blur();
  tap("text_search");
  EXPECT_EQ(text("text_search"), "");
  EXPECT_EQ(commands_sent().back(), "search|");
  key("text_search", 13);
  EXPECT_EQ(commands_sent().back(), "search|") << "Enter in an empty field asks for all";
  type("text_search", "A");
  // The two commands are the tap on a field that held a search and the Enter in the emptied field.
  // Typing alone sends nothing, so the final "A" leaves the count unchanged.
  EXPECT_EQ(commands_sent().size(), before + 2);
}

TEST_F(SearchTest, AResultResetsThePlayerSoTheNewJokeDownloads) {
  open_joke("EN", jokes(3), 1);
  app().loaded = 1;
  app().send_command("search|x");
  reply(search_reply("N", 2));
  EXPECT_EQ(app().loaded, 0);
}

TEST_F(SearchTest, AFailedTellerSearchLiftsItsCover) {
  launch_into("EN", jokes(3));
  app().onAuthorClick("anonym7");
  EXPECT_TRUE(visible("grey_cover"));
  fail();
  EXPECT_FALSE(visible("grey_cover"));
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_EQ(app().banc_temp_id, 0);
}

}  // namespace
}  // namespace jr::testing
