// An InputHandler that writes down every event it gets, one line each, for the input tests.
#pragma once

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace jr::test {

// Turns input events into lines of text in log, in order of arrival, so a test can compare a whole
// sequence with one string from joined(). Pointer moves and ups are only counted, which keeps
// their number out of the compared text. Tests read and clear log directly; clearing it leaves the
// two counters as they stand.
class RecordingHandler : public platform::InputHandler {
 public:
  std::vector<std::string> log;
  void on_press(const std::string& c) override { log.push_back("press " + c); }
  void on_lift(const std::string& c) override { log.push_back("lift " + c); }
  void on_slide_off(const std::string& c) override { log.push_back("slide_off " + c); }
  void on_tap(const std::string& c) override { log.push_back("tap " + c); }
  void on_screen_tap(const std::string& c) override { log.push_back("screen_tap " + c); }
  void on_swipe(platform::Swipe s) override {
    // Indexed by the number of the direction, so the order here must match the enum's: 2 gives
    // "up".
    const char* names[] = {"left", "right", "up", "down"};
    log.push_back(std::string("swipe ") + names[static_cast<int>(s.direction)]);
  }
  void on_pointer_move(double, double) override { ++moves; }
  void on_pointer_up(double, double) override { ++ups; }
  void on_focus_in(const std::string& c) override { log.push_back("focus_in " + c); }
  void on_focus_out(const std::string& c) override { log.push_back("focus_out " + c); }
  void on_key(const std::string& c, int code) override {
    log.push_back("key " + c + " " + std::to_string(code));
  }
  void on_invoke(const std::vector<std::string>& args) override {
    // Only the first argument is written, and an empty list gives a bare "invoke" with no blank
    // behind it.
    log.push_back("invoke" + (args.empty() ? std::string() : " " + args[0]));
  }
  void on_deactivate() override { log.push_back("deactivate"); }
  // The log without pointer moves and ups, joined by "; ".
  std::string joined() const {
    std::string out;
    for (const auto& l : log) out += (out.empty() ? "" : "; ") + l;
    return out;
  }
  int moves = 0, ups = 0;
};

}  // namespace jr::test
