// The stage: loading the layout format, its faults, lookups, run-time controls and hit tests.
#include "platform/stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace jr::platform {
namespace {

// Checks the stage: turning a JSON layout into named controls, reporting faults, keeping the
// stacking order, translating labels, copying, hit testing and telling whether anything drawn has
// changed. Controls come from the layout or from add, are looked up by name and are then changed
// directly through the returned reference. Many tests share this layout and rely on its exact
// order and boxes: the title overlaps the play button but lets touches through, the input is
// hidden, and the bar is stretched by its scale. Changing a number here can therefore break tests
// far below.
constexpr const char* kLayout = R"({
  "stage": {"width": 320, "height": 480, "background": "#102030"},
  "fonts": {"sans": "whatever"}, "joke_view_group": ["a", "b"],
  "controls": [
    {"name": "background", "kind": "picture", "x": 0, "y": 0, "width": 320, "height": 480,
     "image": "pictures/bg.svg", "takes_touches": true},
    {"name": "button_play", "kind": "button", "x": 100, "y": 100, "width": 50, "height": 40,
     "hand_pointer": true, "tint": "#FF8000", "some_future_key": 3},
    {"name": "text_banc_title", "kind": "text", "x": 90, "y": 90, "width": 200, "height": 30,
     "takes_touches": false, "text": "Title", "text_color": "#FFFFFF", "font": "display",
     "font_size": 18, "bold": true, "align": "center", "wrap": false},
    {"name": "text_search", "kind": "input", "x": 10, "y": 400, "width": 300, "height": 30,
     "allowed": "abcş", "max_chars": 35, "visible": false},
    {"name": "bar", "kind": "shape", "x": 0, "y": 300, "width": 10, "height": 10,
     "fill": "#00FF00", "corner_radius": 4, "scale_x": 3, "alpha": 0.5}
  ]})";

TEST(StageLoad, ReadsEveryFieldInStackingOrder) {
  // Loading succeeds although button_play carries some_future_key, so a key the stage does not
  // know is no fault.
  auto stage = Stage::from_layout_json(kLayout);
  EXPECT_EQ(stage->width(), 320);
  EXPECT_EQ(stage->height(), 480);
  EXPECT_EQ(stage->background(), 0x102030u);
  ASSERT_EQ(stage->size(), 5u);
  EXPECT_EQ(stage->at(0).name, "background");
  // An index counts from 0 at the bottom of the stack, in the order of the controls array; -1
  // stands for a name that is not there.
  EXPECT_EQ(stage->index_of("text_search"), 3);
  EXPECT_EQ(stage->index_of("nothing"), -1);

  const Control& play = stage->get("button_play");
  EXPECT_EQ(play.kind, ControlKind::Button);
  EXPECT_TRUE(play.hand_pointer);
  EXPECT_TRUE(play.has_tint);
  EXPECT_EQ(play.tint, 0xFF8000u);
  EXPECT_TRUE(play.visible);  // defaults
  EXPECT_TRUE(play.takes_touches);
  EXPECT_EQ(play.alpha, 1);
  EXPECT_FALSE(play.runtime);

  const Control& title = stage->get("text_banc_title");
  EXPECT_EQ(title.kind, ControlKind::Text);
  EXPECT_FALSE(title.takes_touches);
  EXPECT_EQ(title.text, "Title");
  EXPECT_EQ(title.text_color, 0xFFFFFFu);
  EXPECT_EQ(title.font, "display");
  EXPECT_EQ(title.font_size, 18);
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.align, Align::Center);
  EXPECT_FALSE(title.wrap);

  const Control& search = stage->get("text_search");
  EXPECT_EQ(search.allowed, "abcş");
  EXPECT_EQ(search.max_chars, 35);
  EXPECT_FALSE(search.visible);

  const Control& bar = stage->get("bar");
  EXPECT_EQ(bar.fill, 0x00FF00u);
  EXPECT_EQ(bar.corner_radius, 4);
  // right() goes by the scaled width: x 0 plus 10 times scale_x 3 gives 30.
  EXPECT_EQ(bar.right(), 30);
  EXPECT_EQ(bar.alpha, 0.5);
}

TEST(StageLoad, FaultsNameTheControl) {
  // Each broken layout is paired with a piece of the message it must raise. A control is cited by
  // its name, or by its place counted from 0 when it has none, so the second of two is #1. A fault
  // of the file as a whole names no control.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"controls":[{"name":"a","kind":"picture"},{"name":"a","kind":"text"}]})",
       "\"a\": duplicate"},
      {R"({"controls":[{"kind":"picture"}]})", "#0: has no name"},
      {R"({"controls":[{"name":"ok","kind":"text"},{"name":"","kind":"text"}]})",
       "#1: has no name"},
      {R"({"controls":[{"name":"w","kind":"widget"}]})", "\"w\": unknown kind \"widget\""},
      {R"({"controls":[{"name":"k"}]})", "\"k\": has no kind"},
      {R"({"controls":[{"name":"c","kind":"shape","fill":"#12345"}]})", "\"c\": fill"},
      {R"({"controls":[{"name":"n","kind":"shape","x":"10"}]})", "\"n\": x must be a number"},
      {R"({"controls":[{"name":"al","kind":"text","align":"middle"}]})", "\"al\": unknown align"},
      {R"({"stage":{}})", "controls: must be an array"},
      {R"({"controls":[)", "not valid JSON"},
      // Numbers beyond a double, anywhere in the file.
      {R"({"controls":[{"name":"n","kind":"shape","x":1e999}]})", "not valid JSON"},
      {R"({"stage":{"width":-1e999},"controls":[]})", "not valid JSON"},
      {R"({"controls":[],"note":[1E+400]})", "not valid JSON"},
      {R"({"controls":[{"name":"l","kind":"text","texts":"Rapport"}]})", "\"l\": texts must"},
      {R"({"controls":[{"name":"l","kind":"text","texts":{"FR":3}}]})", "\"l\": texts.FR"},
  };
  for (const auto& [json, message] : cases) {
    try {
      Stage::from_layout_json(json);
      // Reached only if the load threw nothing. ADD_FAILURE notes it and lets the loop go on to
      // the remaining cases.
      ADD_FAILURE() << "no fault for " << json;
    } catch (const std::runtime_error& e) {
      // Only a part of the message is looked for, so the wording around it may change; the full
      // text is printed on a mismatch.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// The fixed labels of the layout show in the edition's language: its own column, its language's
// (RO_KZ reads RO), else the English text; a control without columns is left as the app set it.
TEST(Stage, TheLanguageOfTheEditionPicksEachLabelsColumn) {
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"like","kind":"text","text":"Like","texts":{"RO":"Îmi place","PT_BR":"Curtir","PT_PT":"Gosto"}},
    {"name":"title","kind":"text","text":"layout"}]})");
  // Set before the first change of language, so a pass that rewrote controls without columns would
  // bring "layout" back and be caught.
  stage->get("title").text = "set by the app";
  // All cases run on one stage. By the time FR asks for Like, the label has been set for four
  // other editions, so the English text must be kept apart from the text being shown.
  const std::pair<const char*, const char*> cases[] = {
      {"RO", "Îmi place"}, {"RO_KZ", "Îmi place"}, {"PT_BR", "Curtir"},
      {"PT_PT", "Gosto"},  {"FR", "Like"},         {"EN", "Like"},
  };
  for (const auto& [edition, label] : cases) {
    stage->set_language(edition);
    EXPECT_EQ(stage->get("like").text, label) << edition;
    // language() gives back the edition as it was set: RO_KZ, not the RO whose column was used.
    EXPECT_EQ(stage->language(), edition);
    EXPECT_EQ(stage->get("title").text, "set by the app") << edition;
  }
}

// A copy translates like the stage it came from (its labels and language go with it), and
// moving it into a stage already held elsewhere puts its controls there.
TEST(Stage, ACopyKeepsTheLabelsAndMovesIntoAStageInPlace) {
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"like","kind":"text","text":"Like","texts":{"RO":"Îmi place","PT_BR":"Curtir"}}]})");
  stage->set_language("RO");
  auto copy = stage->copy();
  EXPECT_EQ(copy->language(), "RO");
  EXPECT_EQ(copy->get("like").text, "Îmi place");
  // The copy was made while RO was showing. Switching it to PT_BR and then to FR works only if it
  // took over all columns and the English text, not just the label on display.
  copy->set_language("PT_BR");
  EXPECT_EQ(copy->get("like").text, "Curtir");
  copy->set_language("FR");
  EXPECT_EQ(copy->get("like").text, "Like");

  Stage& held = *stage;  // what the tweens and the pointer rules hold
  held.get("like").x = 99;
  Control extra;
  extra.name = "extra";
  held.add(extra);
  auto saved =
      Stage::from_layout_json(R"({"controls":[{"name":"like","kind":"text","text":"Like"}]})");
  // The move replaces the whole contents, so both the extra control and the x of 99 are gone. The
  // source is a fresh copy, which leaves saved intact for the checks below.
  held = std::move(*saved->copy());
  EXPECT_FALSE(held.has("extra"));
  EXPECT_EQ(held.get("like").x, 0);
  // The lookup by name and the stacking order must both lead to the same new control after the
  // move.
  EXPECT_EQ(held.find("like"), &held.at(0));
  held.get("like").x = 5;
  // held took its controls from a copy, so writing to them does not reach saved.
  EXPECT_EQ(saved->get("like").x, 0);
}

TEST(Stage, LookupsAndRunTimeControls) {
  auto stage = Stage::from_layout_json(kLayout);
  // get throws on an unknown name while find returns null, so find is the one to use where a
  // control may be missing.
  EXPECT_THROW(stage->get("missing"), std::out_of_range);
  EXPECT_EQ(stage->find("missing"), nullptr);
  Control row;
  row.name = "container_main_user_picture_1";
  row.kind = ControlKind::Picture;
  // The stage keeps its own control and returns a reference to it; row stays a separate object,
  // used below for its name.
  Control& added = stage->add(row);
  // add marks the control as made at run time, which tells it from the layout's own, where the
  // flag is false.
  EXPECT_TRUE(added.runtime);
  EXPECT_EQ(stage->index_of(row.name), 5);
  // Names are unique within a stage, so adding the same one twice throws.
  EXPECT_THROW(stage->add(row), std::runtime_error);
  // Taken before the removal and compared by address after it: code may keep a reference to one
  // control while others are removed.
  Control& play = stage->get("button_play");
  EXPECT_TRUE(stage->remove(row.name));
  EXPECT_FALSE(stage->remove(row.name));
  EXPECT_EQ(&stage->get("button_play"), &play);  // other references stay valid
  EXPECT_EQ(stage->size(), 5u);
}

TEST(Stage, StackingOrderMatchesAPlainModelThroughAddsRemovesAndRaises) {
  // The stacking order after random adds (overlay or not), removals and raises is the one a
  // plain list gives: a new control goes on the top, below the first overlay control when it
  // is none itself.
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    auto stage = Stage::from_layout_json(kLayout);
    std::vector<std::pair<std::string, bool>> model;  // name, overlay
    for (size_t i = 0; i < stage->size(); ++i)
      model.emplace_back(stage->at(i).name, stage->at(i).overlay);
    // Finds the place for a control that is no overlay. With no overlay in the list find_if
    // returns end(), so the control goes on the very top. It must be called again after each
    // change, since inserting and erasing invalidate iterators.
    auto first_overlay = [&model] {
      return std::find_if(model.begin(), model.end(), [](const auto& e) { return e.second; });
    };
    // A fixed seed gives the same sequence each time, so a failure can be repeated from the seed
    // and step it prints.
    std::mt19937 rng(seed);
    int next = 0;
    for (int step = 0; step < 400; ++step) {
      // 0 to 4 add, 5 to 7 remove, 8 and 9 raise, so the stage tends to grow by about two controls
      // in ten steps. An empty model always adds, which also keeps the modulo by model.size()
      // below from dividing by zero.
      const int op = static_cast<int>(rng() % 10);
      if (op < 5 || model.empty()) {
        Control c;
        // The counter never goes back, so a name is not used again after its control is removed
        // and add cannot meet a duplicate.
        c.name = "c" + std::to_string(next++);
        c.overlay = rng() % 6 == 0;
        stage->add(c);
        model.insert(c.overlay ? model.end() : first_overlay(), {c.name, c.overlay});
      } else {
        const size_t k = rng() % model.size();
        // A copy, not a reference: the raise below erases this element first and then inserts it
        // again.
        const auto entry = model[k];
        if (op < 8) {
          EXPECT_TRUE(stage->remove(entry.first));
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
          // A raise is modelled as taking the control out and adding it again by the same rule, so
          // an ordinary control stops below the overlays. With a, b and an overlay d, raising a
          // gives b, a, d.
          stage->raise_to_top(entry.first);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
          model.insert(entry.second ? model.end() : first_overlay(), entry);
        }
      }
      // Looking only at every 37th step and at the last lets many changes pile up between two
      // readings of the order.
      if (step % 37 == 0 || step == 399) {
        ASSERT_EQ(stage->size(), model.size()) << "seed " << seed << " step " << step;
        for (size_t i = 0; i < model.size(); ++i) {
          ASSERT_EQ(stage->at(i).name, model[i].first) << "seed " << seed << " at " << i;
          // index_of must be the exact inverse of at() for each control, including those that only
          // moved because a neighbour was added or removed.
          EXPECT_EQ(stage->index_of(model[i].first), static_cast<long>(i));
        }
      }
    }
  }
}

// A renamed control keeps its place, its state and its address; the old name is free, the new
// one finds it; a rename onto a taken, empty or missing name changes nothing.
TEST(Stage, RenameKeepsThePlaceAndRefusesTakenNames) {
  auto stage = Stage::from_layout_json(kLayout);
  Control row;
  row.name = "row_1";
  row.text = "1. Ana";
  Control& added = stage->add(row);
  Control later;
  later.name = "row_2";
  stage->add(later);
  // row_1 is at 5 with row_2 above it at 6. A rename done by removing and adding would move it to
  // 6 and fail the check on its place.
  const long place = stage->index_of("row_1");
  struct Case {
    const char* from;
    const char* to;
    bool done;
  };
  // The cases build on each other: row_1 becomes row_7, is refused a taken and an empty name, then
  // takes back row_1, which became free with the first rename. A control's own name counts as
  // taken, so the last case is refused too.
  const Case cases[] = {
      {"row_1", "row_7", true},    {"row_7", "row_2", false}, {"row_7", "", false},
      {"missing", "row_9", false}, {"row_7", "row_1", true},  {"row_1", "row_1", false},
  };
  for (const auto& k : cases) {
    // Noted before the call, because a refused rename must leave the target as it was: present for
    // row_2, absent for row_9.
    const bool had_to = stage->has(k.to);
    EXPECT_EQ(stage->rename(k.from, k.to), k.done) << k.from << " -> " << k.to;
    if (k.done) {
      EXPECT_FALSE(stage->has(k.from));
      EXPECT_EQ(stage->find(k.to), &added);
      EXPECT_EQ(added.name, k.to);
      EXPECT_EQ(stage->index_of(k.to), place);
    } else {
      EXPECT_EQ(stage->has(k.to), had_to) << k.to;
    }
  }
  EXPECT_EQ(added.text, "1. Ana");
  EXPECT_EQ(stage->find("row_2")->name, "row_2");
  EXPECT_TRUE(stage->remove("row_1"));
  EXPECT_FALSE(stage->has("row_1"));
}

// A copy is the stage as loaded, yet its own: what the app changes on it stays there.
TEST(Stage, ACopyHasEveryControlInOrderAndIsIndependent) {
  auto stage = Stage::from_layout_json(kLayout);
  Control overlay;
  overlay.name = "dialog";
  overlay.overlay = true;
  stage->add(overlay);
  Control gone;
  gone.name = "gone";
  stage->add(gone);
  ASSERT_TRUE(stage->remove("gone"));  // removed, yet maybe still waiting in the order
  auto copy = stage->copy();
  EXPECT_FALSE(copy->has("gone"));
  EXPECT_EQ(copy->width(), 320);
  EXPECT_EQ(copy->height(), 480);
  EXPECT_EQ(copy->background(), 0x102030u);
  ASSERT_EQ(copy->size(), stage->size());
  for (size_t i = 0; i < stage->size(); ++i) {
    const Control& a = stage->at(i);
    const Control& b = copy->at(i);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.text, a.text);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.visible, a.visible);
    EXPECT_EQ(b.runtime, a.runtime) << a.name;  // layout controls stay layout controls
    EXPECT_NE(&b, &a);
    // The copy's lookup by name must lead to its own controls; pointing back into the first stage
    // would tie the two together.
    EXPECT_EQ(copy->find(a.name), &b);
  }
  copy->get("text_banc_title").text = "Changed";
  copy->remove("bar");
  EXPECT_EQ(stage->get("text_banc_title").text, "Title");
  EXPECT_TRUE(stage->has("bar"));
  // Controls added to the copy still go below its overlays.
  Control row;
  row.name = "row";
  copy->add(row);
  // row is added after dialog and still lands right below it, so the copy must have kept the
  // overlay flag.
  EXPECT_EQ(copy->index_of("row"), copy->index_of("dialog") - 1);
}

TEST(Stage, HitTestFindsTheTopmostControlThatTakesTouches) {
  auto stage = Stage::from_layout_json(kLayout);
  struct Case {
    double x, y;
    const char* hit;
  };
  // The play button spans x from 100 up to 150, so 149.9 is on it and 150 is not. The bar is 10
  // wide but scaled by 3, so 25 is still on it. A point outside the background hits nothing and
  // gives null, which callers have to check for.
  const Case cases[] = {
      {120, 120, "button_play"},  // under the title's box, which lets touches through
      {95, 95, "background"},     // on the title only: falls through to the background
      {149.9, 139.9, "button_play"},
      {150, 120, "background"},  // right edge is outside
      {20, 410, "background"},   // hidden input takes nothing
      {25, 305, "bar"},          // inside the scaled width
      {-1, 10, nullptr},
  };
  for (const auto& c : cases) {
    Control* hit = stage->hit_test(c.x, c.y);
    // A miss is written as (none) on both sides, so null is neither dereferenced nor turned into a
    // string.
    EXPECT_EQ(hit ? hit->name : "(none)", c.hit ? c.hit : "(none)") << c.x << "," << c.y;
  }
  Control cover;
  cover.name = "cover";
  cover.width = 320;
  cover.height = 480;
  // Added last and as large as the stage, it takes the touch at 120, 120 from the button until the
  // button is raised above it.
  stage->add(cover);
  EXPECT_EQ(stage->hit_test(120, 120)->name, "cover");
  stage->raise_to_top("button_play");
  EXPECT_EQ(stage->hit_test(120, 120)->name, "button_play");
  EXPECT_EQ(stage->at(stage->size() - 1).name, "button_play");
}

// Leaves the other fields at their defaults. Such a control has been given no picture, yet adding
// it still counts as a change to what is drawn.
Control named(const std::string& name, const std::string& text) {
  Control c;
  c.name = name;
  c.text = text;
  return c;
}

// What a frame loop asks before drawing: did anything the renderer reads change since the last
// look? Each case changes one thing on a freshly looked-at stage.
TEST(StageDrawnGeneration, MovesOnWhatIsDrawnAndOnlyOnThat) {
  struct Case {
    const char* what;
    std::function<void(Stage&)> change;
    bool redraw;
  };
  // The changes write to fields directly, with no setter that could report them, so the stage has
  // to find the difference when it is asked. The rows with false guard the other side: hidden
  // controls, touch rules and values written again unchanged must not cost a redraw. bar is the
  // last control of the layout, so raising it changes nothing.
  const Case cases[] = {
      {"nothing", [](Stage&) {}, false},
      {"x", [](Stage& s) { s.get("bar").x += 1; }, true},
      {"y", [](Stage& s) { s.get("bar").y = 0; }, true},
      {"scale", [](Stage& s) { s.get("bar").scale_x = 0.5; }, true},
      {"alpha", [](Stage& s) { s.get("bar").alpha = 1; }, true},
      {"fill", [](Stage& s) { s.get("bar").fill = 0x123456; }, true},
      {"hidden", [](Stage& s) { s.get("bar").visible = false; }, true},
      {"shown", [](Stage& s) { s.get("text_search").visible = true; }, true},
      {"text", [](Stage& s) { s.get("text_banc_title").text = "Other"; }, true},
      {"same text again", [](Stage& s) { s.get("text_banc_title").text = "Title"; }, false},
      {"text colour", [](Stage& s) { s.get("text_banc_title").text_color = 1; }, true},
      {"font size", [](Stage& s) { s.get("text_banc_title").font_size = 9; }, true},
      {"picture", [](Stage& s) { s.get("background").image = "pictures/other.svg"; }, true},
      {"loaded picture",
       [](Stage& s) {
         // The data is empty, but a newly set pointer is enough to count as a change.
         s.get("background").image_data = std::make_shared<const std::vector<uint8_t>>();
       },
       true},
      {"tint", [](Stage& s) { s.get("button_play").tint = 0x00FF00; }, true},
      {"touch rule only", [](Stage& s) { s.get("button_play").takes_touches = false; }, false},
      {"hand pointer only", [](Stage& s) { s.get("button_play").hand_pointer = false; }, false},
      {"a hidden control moves", [](Stage& s) { s.get("text_search").x = 50; }, false},
      {"a hidden control's text", [](Stage& s) { s.get("text_search").text = "abc"; }, false},
      {"added", [](Stage& s) { s.add(named("extra", "")); }, true},
      {"removed", [](Stage& s) { s.remove("bar"); }, true},
      {"raised", [](Stage& s) { s.raise_to_top("background"); }, true},
      {"raised while on top", [](Stage& s) { s.raise_to_top("bar"); }, false},
  };
  for (const auto& c : cases) {
    // A fresh stage for each case, so that no change carries over into the next.
    auto stage = Stage::from_layout_json(kLayout);
    const uint64_t first = stage->drawn_generation();
    EXPECT_NE(first, 0u) << "the first look always moves it";
    EXPECT_EQ(stage->drawn_generation(), first) << c.what << ": a second look sees no change";
    c.change(*stage);
    // Looking also takes note of the state, so the number moves once per change and then stays. A
    // frame loop can keep the last number and draw only when it differs.
    const uint64_t after = stage->drawn_generation();
    // Only whether the number moved is checked, not by how much.
    EXPECT_EQ(after != first, c.redraw) << c.what;
    EXPECT_EQ(stage->drawn_generation(), after) << c.what << ": seen once";
  }
}

TEST(StageDrawnGeneration, AControlRemovedAndAnotherAddedInOneTurnIsSeen) {
  auto stage = Stage::from_layout_json(kLayout);
  stage->add(named("row", "one"));
  // Taken with the first row in place. The second has the same name, text and position in the
  // stack, and perhaps the same address, so comparing these would show no difference: the removal
  // or the adding has to count in itself.
  const uint64_t g = stage->drawn_generation();
  stage->remove("row");
  stage->add(named("row", "one"));  // may reuse the old one's memory
  EXPECT_NE(stage->drawn_generation(), g);
}

}  // namespace
}  // namespace jr::platform
