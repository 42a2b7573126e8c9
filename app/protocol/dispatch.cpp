// The reply dispatcher: splits a reply into params_received and hands it to the handling of the
// first matching reply kind. A handling that meets a missing field stops there.
#include "app/core/grentu.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const MissingField&) {
    // A reply shorter than its layout: what the earlier steps did stays done.
  }
}
}  // namespace

void grentu::on_reply(std::string text) {
  params_received = {};  // the last reply's fields go before the new ones are made
  params_received = ReplyFields(std::move(text));
  const std::string kind(params_received[0]);
  const ReplyReader reply(params_received);
  guarded([&] {
    if (kind == "access")
      handle_access(reply);
    else if (kind == "welcome")
      handle_welcome(reply);
    else if (kind == "check_vote")
      handle_check_vote(reply);
    else if (kind == "search")
      handle_search(reply);
    else if (kind == "secure_failed")
      handle_secure_failed();
    else if (kind == "secure_completed")
      handle_secure_completed();
    else if (kind.find("error") != std::string::npos)
      handle_error_reply();
  });
}

UploadOutcome grentu::on_upload_reply(const std::string& text) {
  params_received = {};  // the last reply's fields go before the new ones are made
  params_received = ReplyFields(text);
  const std::string kind(params_received[0]);
  const ReplyReader reply(params_received);
  UploadOutcome outcome =
      kind == "trimite" ? UploadOutcome::ListedCutShort : UploadOutcome::NoUploadAnswer;
  guarded([&] {
    if (kind == "trimite")
      outcome = handle_trimite(reply);
    else if (kind == "trimite_failed")
      outcome = handle_trimite_failed(reply);
    else if (kind == "trimite_approval")
      outcome = handle_trimite_approval(reply);
  });
  return outcome;
}

void grentu::handle_error_reply() {
  set_msg("info", editions::Msg::OopsErrorPleaseTryAgainErrorReply);
  show("button_record");
  show("text_button_record");
  info_line(InfoLine::Top);
  allow_vertical_moves();
}

}  // namespace jr::app
