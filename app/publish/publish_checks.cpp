// The Send press: the checks on the take and the title, the anonymous confirmation and the
// rewarded-video gate; and the move of the title field over the on-screen keyboard (Android).
#include "app/core/grentu.h"
#include "app/publish/publish_rules.h"
#include "platform/input/text_input.h"

namespace jr::app {

namespace {
constexpr double kTitleMoveDelayMs = 500;
constexpr double kTitleAboveKeyboard = 565;  // px above its rest position
constexpr double kTitleInOpenPanel = 395;
}  // namespace

void grentu::onTrimitePushed() {
  show("button_trimite_click");
}
void grentu::onTrimiteReleased() {
  hide("button_trimite_click");
}

void grentu::onTrimiteClick() {
  using editions::Msg;
  using publish::PublishStep;
  banc_id_trimite = session_id;
  const PublishStep step = publish::publish_step({
      .banc_recorded = banc_recorded,
      .take_bytes = recordedBytes.size_bytes(),
      .minute = minute,
      .title_chars = platform::utf8_length(c("text_input_title").text),
      .flag_login = flag_login,
      .flag_anonym = flag_anonym,
      .flag_adwatch = flag_adwatch,
      .admob_campaign = admob_campaign,
  });
  switch (step) {
    case PublishStep::NoTake:
      set_msg("info", Msg::YouDidntSayAnyJoke);
      return;
    case PublishStep::TooShort:
      set_msg("info", Msg::TheJokeIsTooShort);
      return;
    case PublishStep::TooLong:
      set_msg("info", Msg::WowThatsABigJoke);
      return;
    case PublishStep::NoTitle:
      set_msg("info", Msg::TheresNoTitle);
      return;
    case PublishStep::ConfirmAnonymous:
      set_msg("info", Msg::TheAuthorWillBeAnonymous);
      flag_anonym = 1;
      // This and every later request of the run names no user, until a login.
      go_anonymous();
      return;
    case PublishStep::UploadNow:
      start_upload();
      return;
    case PublishStep::UploadAdvertsOff:
      start_upload();
      return;
    case PublishStep::AdvertGate:
      // The count is made due, so the video shows when one is ready; its reward uploads.
      make_send_advert_due();
      return;
  }
}

void grentu::forget_anonymous() {
  flag_anonym = 0;
}

void grentu::move_title_top() {
  P.scheduler.destroy(title_move_timer);
  title_move_timer = P.scheduler.after(kTitleMoveDelayMs, lifetime.guard([this] {
    title_move_timer = 0;
    auto& title = c("text_input_title");
    title.y = init_pos_vert_of("text_input_title") - kTitleAboveKeyboard;
    title.text = "";
  }));
}

void grentu::move_title_back() {
  // A focus lost within the 500 ms keeps the field (and its text) in the panel.
  P.scheduler.destroy(title_move_timer);
  title_move_timer = 0;
  c("text_input_title").y = init_pos_vert_of("text_input_title") - kTitleInOpenPanel;
}

}  // namespace jr::app
