// Scenarios of browsing on the simulator: the app's fixture plus swipes, the arrows in the
// user's words, the way to a joke of the list, and reads of the edition's store.
#pragma once

#include <string>
#include <vector>

#include "support/app_fixture.h"

namespace jr::testing {

class BrowseTest : public AppTest {
 protected:
  void swipe_left() { swipe(platform::SwipeDirection::Left); }
  void swipe_right() { swipe(platform::SwipeDirection::Right); }
  void swipe_up() { swipe(platform::SwipeDirection::Up); }
  void swipe_down() { swipe(platform::SwipeDirection::Down); }
  // A full tap on an arrow: press the idle arrow, lift on its pressed image.
  void tap_left_arrow();
  void tap_right_arrow();
  // A tap where no control takes it (fails the test when every point takes touches).
  void tap_empty_screen();

  // The home screen of `edition` with these jokes, then the joke at `position` reached by the
  // right arrow and left swipes (0 stays home). Animations are left to finish.
  void open_joke(const std::string& edition, const std::vector<TestJoke>& list, int position,
                 const TestTrailer& trailer = {});
  // The current edition's store as the app holds it (for setting a state up), and a key of it
  // as the store backend persisted it ("<absent>" when it is not there).
  platform::Store& store();
  std::string stored(const std::string& key);
  // The joke view's lasting controls (title, teller, player, like) are all shown; every
  // control of the joke-view group is hidden.
  bool joke_view_shown();
  bool joke_view_hidden();
};

}  // namespace jr::testing
