// Upload flow (see upload_handler.h). A joke is published at once only when the session was
// verified for the named user; everything else is stored as anonymous and held for moderation.
#include "server/protocol/upload_handler.h"

#include <cmath>
#include <variant>

#include "server/http/zlib_inflate.h"
#include "server/media/mp3_encoder.h"
#include "server/protocol/identity.h"
#include "server/protocol/joke_list_reply.h"
#include "server/protocol/upload_request.h"
#include "server/protocol/wav_header.h"

namespace jr::server {

UploadHandler::UploadHandler(Storage& storage, MediaStore& media, Protocol& protocol)
    : storage_(storage),
      media_(media),
      protocol_(protocol),
      by_installation_(protocol.settings().uploads.per_installation_per_hour, 3600),
      by_address_(protocol.settings().uploads.per_address_per_hour, 3600) {
  by_installation_.keep_counts_in(storage_, "uploads_by_installation");  // shared by every server
  by_address_.keep_counts_in(storage_, "uploads_by_address");
}

std::string UploadHandler::handle(std::string_view command, std::string_view body, const std::string& peer) {
  auto parsed = parse_upload_fields(command);
  if (auto* err = std::get_if<UploadFieldError>(&parsed)) {
    return format_trimite_failed(refusal_text(err->why, err->edition ? err->edition->language : "en"));
  }
  const UploadFields& u = std::get<UploadFields>(parsed);
  const Edition& edition = *u.edition;
  auto refuse = [&](UploadRefusal why) { return format_trimite_failed(refusal_text(why, edition.language)); };

  // Who is uploading decides, before the body is touched, whether the upload is published at
  // once or held for moderation under the quotas.
  ClaimedIdentity who = parse_identity(u.identity);
  auto session = protocol_.live_session(u.session, peer);
  bool verified = who.kind == ClaimedIdentity::Kind::user && session && !session->verified_user.empty() &&
                  session->verified_user == who.user_id;
  auto known =
      protocol_.known_installation(u.installation > 0 ? std::optional<int64_t>(u.installation) : std::nullopt, peer);
  int64_t installation = verified ? session->installation : known ? known->id : 0;
  if (!verified) {
    const UploadQuotas& q = protocol_.settings().uploads;
    if (media_.held_bytes() >= q.max_pending_bytes) return refuse(UploadRefusal::quota);
    int64_t t = protocol_.now();
    if (!by_address_.under_limit(peer, t) || !by_installation_.under_limit(std::to_string(installation), t))
      return refuse(UploadRefusal::quota);
    by_address_.allow(peer, t);
    by_installation_.allow(std::to_string(installation), t);
  }

  InflateResult wav_file = inflate_capped(body, kInflateCap);
  if (wav_file.status != InflateStatus::ok) return refuse(UploadRefusal::bad_body);
  WavView wav = parse_wav(wav_file.data);
  if (wav.error != WavError::none) return refuse(UploadRefusal::bad_audio);
  size_t samples = wav.sample_count();
  if (samples < 44100 || samples > static_cast<size_t>(kMaxTakeSeconds) * 44100)
    return refuse(UploadRefusal::bad_length);
  auto seconds = static_cast<int64_t>((samples + 44099) / 44100);
  if (std::llabs(seconds - u.length_s) > 1) return refuse(UploadRefusal::bad_fields);

  std::vector<int16_t> pcm(samples);
  for (size_t i = 0; i < samples; ++i) pcm[i] = wav_sample(wav, i);
  wav_file.data.clear();
  wav_file.data.shrink_to_fit();
  auto mp3 = encode_mp3(pcm, Mp3Options{});
  if (!mp3) return refuse(UploadRefusal::server_error);

  NewJoke j;
  j.edition = std::string(edition.code);
  j.title = u.title;
  if (verified) {
    auto user = storage_.user(who.user_id);
    j.teller_name = user ? user->name : "Joker " + who.user_id;
    j.teller_id = who.user_id;
  } else {
    j.teller_name = "Anonym";
    j.teller_id = "anonym";
  }
  // Published at once or held, the row and its file are stored together: the file is placed
  // inside the row's transaction, so a failure on either side leaves neither.
  j.status = verified ? JokeStatus::published : JokeStatus::pending;
  j.rate = u.rate;
  j.background = u.background;
  j.locale = u.locale;
  j.platform = u.platform;
  j.length_s = seconds;
  j.loudness = u.activity;
  j.installation = installation;
  int64_t id = storage_.add_joke_placed(
      j, [&](int64_t new_id) { return media_.put(edition.path, new_id, *mp3, verified); },
      [&](int64_t new_id) { media_.remove(edition.path, new_id); });
  if (id == 0) return refuse(UploadRefusal::server_error);
  if (!verified) return format_trimite_approval(u.session, approval_text(edition.language));
  return protocol_.upload_reply(u.session, installation, edition, id);
}

}  // namespace jr::server
