// The renderer on SDL's offscreen driver: a small layout drawn at 2x and checked at pixels of
// known controls; scaling into other window shapes; the text cache rebuilding only on change.
#include "platform/desktop/renderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "sdl_fixture.h"

namespace jr::platform::desktop {
namespace {

struct FitCase {
  int w, h;
  double scale, ox, oy;
};

TEST(FitStage, KeepsTheAspectAndCentres) {
  const FitCase cases[] = {
      {640, 960, 2, 0, 0},                             // the default window: exactly 2x
      {320, 480, 1, 0, 0},    {1000, 960, 2, 180, 0},  // wider: bars left and right
      {640, 1200, 2, 0, 120},                          // taller: bars above and below
      {480, 480, 1, 80, 0},
  };
  for (const auto& c : cases) {
    Viewport v = fit_stage(c.w, c.h, 320, 480);
    EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.offset_x, c.ox) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.offset_y, c.oy) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.to_stage_x(c.ox + 10 * c.scale), 10);
  }
}

TEST(RoundedRowInset, CornersOnlyAndNeverBeyondHalfTheHeight) {
  EXPECT_DOUBLE_EQ(rounded_row_inset(30, 60, 12), 0);  // middle rows are full
  EXPECT_NEAR(rounded_row_inset(0.5, 60, 12), 12 - std::sqrt(144 - 11.5 * 11.5), 1e-9);
  EXPECT_DOUBLE_EQ(rounded_row_inset(0.5, 60, 0), 0);  // no radius
  EXPECT_GT(rounded_row_inset(0.5, 10, 50), 0);        // radius held to h/2
  EXPECT_DOUBLE_EQ(rounded_row_inset(59.5, 60, 12), rounded_row_inset(0.5, 60, 12));  // symmetric
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<test::Window>(640, 960);
    ASSERT_NE(window->renderer, nullptr) << SDL_GetError();
    stage = Stage::from_layout_file(test::fixture_assets() + "/layout.json");
    renderer = std::make_unique<Renderer>(window->renderer, test::fixture_assets());
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }
  uint32_t at(double x, double y) { return renderer->pixel_at(x, y); }

  std::unique_ptr<test::Window> window;
  std::unique_ptr<Stage> stage;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, DrawsControlsInStackingOrderAtTwiceTheStage) {
  renderer->draw(*stage);
  EXPECT_EQ(at(5, 5), 0x204080u);      // stage background
  EXPECT_EQ(at(70, 50), 0x00FF00u);    // the shape
  EXPECT_EQ(at(21, 21), 0x204080u);    // outside its rounded corner
  EXPECT_EQ(at(50, 130), 0xFF0000u);   // the SVG picture
  EXPECT_EQ(at(30, 110), 0xFFFF00u);   // "cover" lies over the picture
  EXPECT_EQ(at(40, 180), 0x204080u);   // "hidden" is not drawn
  EXPECT_EQ(at(150, 120), 0xFF0000u);  // scale_x 2 stretches the picture to x 160
  EXPECT_EQ(at(165, 120), 0x204080u);
  EXPECT_EQ(at(210, 110), 0x0000FFu);  // a white picture tinted blue
  EXPECT_EQ(at(270, 450), 0xFF8000u);  // the button's own shape (away from its label)
  uint32_t half = at(230, 50);         // white at alpha 0.5 over the background
  EXPECT_NEAR(static_cast<int>(half >> 16), (0x20 + 0xFF) / 2, 2);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), (0x80 + 0xFF) / 2, 2);
}

TEST_F(RendererTest, TextIsDrawnInItsBoxAndWrapped) {
  renderer->draw(*stage);
  // Some white pixels of the centred title lie in its box, none at the box's left margin.
  int white = 0;
  for (int x = 20; x < 300; ++x)
    for (int y = 225; y < 260; y += 2) white += at(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 20);
  for (int y = 225; y < 260; ++y) EXPECT_EQ(at(21, y), 0x204080u);
  // The wrapped text makes more than one line inside 120 px; none of it passes the box.
  int rows_with_ink = 0;
  for (int y = 300; y < 420; ++y) {
    bool ink = false;
    for (int x = 20; x < 140; ++x) ink |= at(x, y) != 0x204080u;
    rows_with_ink += ink;
    for (int x = 146; x < 190; x += 3) ASSERT_EQ(at(x, y), 0x204080u) << x << "," << y;
  }
  EXPECT_GT(rows_with_ink, 30);  // at least two lines of 14 px text
}

TEST_F(RendererTest, ALongTextDrawsItsFirstLinesAsTheShortOneDoes) {
  auto ink = [this](int y0, int y1) {
    std::vector<uint32_t> px;
    for (int y = y0; y < y1; ++y)
      for (int x = 20; x < 190; ++x) px.push_back(at(x, y));
    return px;
  };
  renderer->draw(*stage);
  const auto short_lines = ink(300, 330);
  std::string words;
  for (int i = 0; i < 40000; ++i) words += " word";  // 200,000 characters
  stage->get("wrapped").text += words;
  stage->get("field").text = std::string(200000, 'a');  // one unwrapped line, far too long
  stage->get("field").wrap = false;
  renderer->draw(*stage);
  EXPECT_EQ(ink(300, 330), short_lines);
  // The text goes on line by line down the stage, never past its box's right side.
  int rows_with_ink = 0;
  for (int y = 330; y < 420; ++y) {
    bool any = false;
    for (int x = 20; x < 140; ++x) any |= at(x, y) != 0x204080u;
    rows_with_ink += any;
    for (int x = 146; x < 190; x += 3) ASSERT_EQ(at(x, y), 0x204080u) << x << "," << y;
  }
  EXPECT_GT(rows_with_ink, 40);
  EXPECT_EQ(at(25, 440), 0x000000u) << "the field's line is drawn";
  // Only what a window can show is made: the rest of the lines, and of the unwrapped line,
  // cost neither pixels nor time.
  const auto [w, h] = renderer->text_texture_size("wrapped");
  EXPECT_LE(w, 240);
  EXPECT_GT(h, 0);
  EXPECT_LE(h, 960 + 2 * 40);
  const auto [field_w, field_h] = renderer->text_texture_size("field");
  EXPECT_GT(field_w, 0);
  EXPECT_LE(field_w, 2 * 640 + 40);
  EXPECT_LE(field_h, 40);
}

TEST_F(RendererTest, TextTexturesAreRebuiltOnlyWhenTextOrStyleChanges) {
  renderer->draw(*stage);
  int first = renderer->text_builds();
  renderer->draw(*stage);
  stage->get("title").x += 5;  // moving does not rebuild
  stage->get("title").alpha = 0.5;
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), first);
  stage->get("title").text = "Jokers";
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), first + 1);
  stage->get("title").text_color = 0xFF0000;
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), first + 2);
}

// Text textures of controls not drawn for a while go once the cache is over its budget, the
// oldest first; a text of the frame stays whatever the budget, and one drawn again is made again.
TEST_F(RendererTest, TextTexturesOverTheBudgetGoOldestFirst) {
  renderer->draw(*stage);
  const size_t fixed = renderer->text_cache_bytes();
  Control row;
  row.kind = ControlKind::Text;
  row.width = 200;
  row.height = 21;
  row.name = "row";
  row.text = "1. A teller";
  stage->add(row);
  renderer->draw(*stage);
  const size_t one = renderer->text_cache_bytes() - fixed;
  ASSERT_GT(one, 0u);
  renderer->set_text_budget(fixed + 4 * one);  // the layout's texts and about four rows
  for (int j = 2; j <= 40; ++j) {
    Control& r = stage->get("row");
    r.text = std::to_string(j) + ". A teller";  // the pool's row now shows another teller
    stage->rename("row", "row_" + std::to_string(j));
    renderer->draw(*stage);
    stage->rename("row_" + std::to_string(j), "row");
    EXPECT_LE(renderer->text_cache_bytes(), fixed + 5 * one) << j;
  }
  EXPECT_LT(renderer->text_cache_entries(), 10u + stage->size());
  renderer->set_text_budget(0);
  const int builds = renderer->text_builds();
  renderer->draw(*stage);
  EXPECT_GT(renderer->text_cache_bytes(), 0u) << "the frame's own texts stay";
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), builds) << "the row's text, made under row_40, taken over";
}

// A control that takes a name no control has any more and shows a text made under it before
// (a row control passing back to a row) finds the text made; a name still on the stage keeps
// its own.
TEST_F(RendererTest, ATextMadeUnderANameNowGoneIsTakenOver) {
  for (const char* n : {"row_1", "row_2"}) {
    Control row;
    row.kind = ControlKind::Text;
    row.width = 200;
    row.height = 21;
    row.name = n;
    row.text = std::string(n) + " teller";
    stage->add(row);
  }
  renderer->draw(*stage);
  const int builds = renderer->text_builds();
  stage->get("row_1").text = "row_3 teller";  // the control passes to row 3
  stage->rename("row_1", "row_3");
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), builds + 1);
  stage->get("row_3").text = "row_1 teller";  // and back to row 1
  stage->rename("row_3", "row_1");
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), builds + 1) << "row 1's text was made already";
  EXPECT_GT(renderer->text_texture_size("row_1").first, 0);
  stage->get("row_1").text = "row_2 teller";  // the same text as a control still there
  renderer->draw(*stage);
  EXPECT_EQ(renderer->text_builds(), builds + 2) << "row 2's text stays row 2's";
  EXPECT_GT(renderer->text_texture_size("row_2").first, 0);
}

// Pictures not drawn for a while (a splash, a cover shown once) go once the cache is over its
// budget; the frame's own stay whatever the budget, and one shown again is drawn as before.
TEST_F(RendererTest, PicturesOverTheBudgetGoOldestFirst) {
  renderer->draw(*stage);
  const size_t fixed = renderer->picture_cache_bytes();
  ASSERT_GT(fixed, 0u);
  Control cover;
  cover.kind = ControlKind::Picture;
  cover.name = "splash";
  cover.x = 150;
  cover.y = 300;
  cover.width = 101;
  cover.height = 100;
  cover.image = "pictures/red_square.svg";
  stage->add(cover);
  renderer->draw(*stage);
  const size_t one = renderer->picture_cache_bytes() - fixed;  // 200 x 200 x 4 (aspect kept)
  ASSERT_GE(one, 200u * 200 * 4);
  renderer->set_picture_budget(fixed + 2 * one);
  for (int w = 102; w <= 120; ++w) {  // each size its own raster: a new picture each time
    stage->get("splash").width = w;
    renderer->draw(*stage);
    EXPECT_EQ(at(150 + w - 2, 302), 0xFF0000u) << w;
    EXPECT_LE(renderer->picture_cache_bytes(), fixed + 3 * one) << w;
  }
  EXPECT_LT(renderer->picture_cache_entries(), 10u);
  renderer->set_picture_budget(0);
  stage->get("splash").width = 101;  // the first size, made again
  renderer->draw(*stage);
  EXPECT_EQ(renderer->picture_cache_bytes(), fixed + one) << "only the frame's own stay";
  EXPECT_EQ(at(50, 130), 0xFF0000u);
  EXPECT_EQ(at(210, 110), 0x0000FFu);
  EXPECT_EQ(at(250, 399), 0xFF0000u);
  EXPECT_EQ(at(251, 401), 0x204080u);
  stage->get("splash").visible = false;
  renderer->draw(*stage);
  EXPECT_EQ(renderer->picture_cache_bytes(), fixed) << "a hidden picture is not the frame's";
}

TEST_F(RendererTest, WiderWindowLetterboxesTheStage) {
  SDL_SetWindowSize(window->window, 1000, 960);
  renderer->draw(*stage);
  EXPECT_DOUBLE_EQ(renderer->viewport().offset_x, 180);
  EXPECT_EQ(at(70, 50), 0x00FF00u);  // the same stage point, moved by the bar
  uint32_t bar = 0xFFFFFFFF;
  SDL_Rect r{10, 10, 1, 1};
  SDL_RenderReadPixels(window->renderer, &r, SDL_PIXELFORMAT_ARGB8888, &bar, 4);
  EXPECT_EQ(bar & 0xFFFFFF, 0u);  // black letterbox bar
}

TEST_F(RendererTest, PicturesFromBytesWithRoundCornersAndBrokenBytes) {
  // A PNG made here: 8 x 8 opaque green.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 200, 0));
  std::string png = (std::filesystem::temp_directory_path() /
                     ("jr_renderer_test_" + std::to_string(::getpid()) + ".png"))
                        .string();
  ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
  SDL_FreeSurface(s);
  FILE* f = std::fopen(png.c_str(), "rb");
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  for (int ch; (ch = std::fgetc(f)) != EOF;) bytes->push_back(static_cast<uint8_t>(ch));
  std::fclose(f);

  Control pic;
  pic.name = "teller_picture";
  pic.kind = ControlKind::Picture;
  pic.x = 150;
  pic.y = 150;
  pic.width = 30;
  pic.height = 30;
  pic.corner_radius = 15;  // a disc
  pic.image_data = bytes;
  stage->add(pic);
  Control broken = pic;
  broken.name = "broken";
  broken.x = 250;
  broken.image_data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
  stage->add(broken);
  renderer->draw(*stage);
  EXPECT_EQ(at(165, 165), 0x00C800u);  // centre of the disc
  EXPECT_EQ(at(151, 151), 0x204080u);  // its corner is cut away
  EXPECT_EQ(at(265, 165), 0x204080u);  // undecodable bytes draw nothing (and do not crash)
}

TEST_F(RendererTest, ScreenshotIsTheStageAtWindowResolution) {
  renderer->draw(*stage);
  std::string path = (std::filesystem::temp_directory_path() /
                      ("jr_renderer_shot_" + std::to_string(::getpid()) + ".png"))
                         .string();
  std::filesystem::remove(path);
  ASSERT_TRUE(renderer->screenshot(path));
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 640);
  EXPECT_EQ(s->h, 960);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  uint32_t px =
      static_cast<uint32_t*>(argb->pixels)[100 * (argb->pitch / 4) + 140];  // stage (70, 50)
  EXPECT_EQ(px & 0xFFFFFF, 0x00FF00u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace jr::platform::desktop
