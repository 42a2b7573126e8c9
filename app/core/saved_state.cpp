// The controller's whole state as a value: each feature's state, the wired handlers and the
// store in use, copied out and assigned back in one piece (the fuzz harnesses' reset).
#include <stdexcept>

#include "app/core/grentu.h"

namespace jr::app {

struct grentu::SavedState {
  const grentu* owner = nullptr;
  CoreState core;
  EditionState edition;
  ChannelState channel;
  BrowseState browse;
  PlaybackState playback;
  RecordingState recording;
  PreviewState preview;
  PublishState publish;
  SocialState social;
  AdState ads;
  std::function<void(double, double)> drag_move, drag_up;
  std::unordered_map<std::string, std::function<void(int)>> key;
  std::unordered_map<std::string, Handler> focus_in, focus_out, press, lift, slide_off, tap;
  std::string stored_data_name;
};

std::shared_ptr<const grentu::SavedState> grentu::save_state() const {
  return std::make_shared<const SavedState>(
      SavedState{this,      *this,      *this,  *this, *this,      *this,   *this,
                 *this,     *this,      *this,  *this, drag_move,  drag_up, key_,
                 focus_in_, focus_out_, press_, lift_, slide_off_, tap_,    stored_data_name_});
}

void grentu::restore_state(const SavedState& saved) {
  if (saved.owner != this)
    throw std::logic_error("a controller's saved state goes back to that controller only");
  CoreState::operator=(saved.core);  // the lifetime token stays this controller's
  EditionState::operator=(saved.edition);
  ChannelState::operator=(saved.channel);
  BrowseState::operator=(saved.browse);
  PlaybackState::operator=(saved.playback);
  RecordingState::operator=(saved.recording);
  PreviewState::operator=(saved.preview);
  PublishState::operator=(saved.publish);
  SocialState::operator=(saved.social);
  AdState::operator=(saved.ads);
  drag_move = saved.drag_move;
  drag_up = saved.drag_up;
  key_ = saved.key;
  focus_in_ = saved.focus_in;
  focus_out_ = saved.focus_out;
  press_ = saved.press;
  lift_ = saved.lift;
  slide_off_ = saved.slide_off;
  tap_ = saved.tap;
  stored_data_name_ = saved.stored_data_name;
}

}  // namespace jr::app
