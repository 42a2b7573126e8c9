// The browsing fixture's helpers.
#include "browse_fixture.h"

#include "app/editions/edition_table.h"

namespace jr::testing {

// Builds browsing moves from the base fixture's touches and reads the result back from the stage
// and the edition's store. An arrow tap presses one control and lifts on another, its pressed
// image. Store helpers follow the controller's current country, so they need a controller.
void BrowseTest::tap_left_arrow() {
  press("button_sageata_left");
  lift("button_sageata_left_click");
}

void BrowseTest::tap_right_arrow() {
  press("button_sageata_right");
  lift("button_sageata_right_click");
}

void BrowseTest::tap_empty_screen() {
  auto p = platform::empty_point(sim().stage());
  if (!p) {
    ADD_FAILURE() << "every point of the stage takes touches";
    return;
  }
  tap_at(p->x, p->y);
}

void BrowseTest::open_joke(const std::string& edition, const std::vector<TestJoke>& list,
                           int position, const TestTrailer& trailer) {
  launch_into(edition, list, trailer);
  if (position >= 1) tap_right_arrow();
  // Position 3 takes one arrow tap and two swipes; position 1 needs the tap alone.
  for (int p = 1; p < position; ++p) swipe_left();
  advance(2000);
}

namespace {
std::string edition_store_name(const std::string& country) {
  const auto* e = app::editions_table::find(country);
  // A country missing from the table gives the store name "x" instead of a null dereference.
  return e ? std::string(e->store) : "x";
}
}  // namespace

platform::Store& BrowseTest::store() {
  return live_store(edition_store_name(app().country));
}

std::string BrowseTest::stored(const std::string& key) {
  auto v = edition_store(edition_store_name(app().country)).text(key);
  return v ? *v : "<absent>";
}

bool BrowseTest::joke_view_shown() {
  for (const char* n : {"text_banc_title", "text_author", "picture_author", "button_play",
                        "player_track", "button_like", "text_banc_score"})
    if (!visible(n)) return false;
  return true;
}

// Not the opposite of joke_view_shown: with only some of the controls visible, both return false.
bool BrowseTest::joke_view_hidden() {
  for (const auto& n : app().joke_view_group())
    if (visible(n)) return false;
  return true;
}

}  // namespace jr::testing
