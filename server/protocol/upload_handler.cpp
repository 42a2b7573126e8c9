// Upload flow (see upload_handler.h). A joke is published at once only when the session was
// verified for the named user; everything else is stored as anonymous and held for moderation.
#include "server/protocol/upload_handler.h"

#include <cmath>
#include <filesystem>
#include <variant>

#include "server/http/connection_cap.h"
#include "server/http/zlib_inflate.h"
#include "server/media/mp3_encoder.h"
#include "server/protocol/identity.h"
#include "server/protocol/identity_rules.h"
#include "server/protocol/joke_list_reply.h"
#include "server/protocol/upload_request.h"
#include "server/protocol/wav_header.h"

namespace jr::server {

UploadHandler::UploadHandler(Storage& storage, MediaStore& media, Sessions& sessions)
    : storage_(storage),
      media_(media),
      sessions_(sessions),
      by_installation_(sessions.settings().uploads.per_installation_per_hour, 3600),
      by_address_(sessions.settings().uploads.per_address_per_hour, 3600) {
  by_installation_.keep_counts_in(storage_, "uploads_by_installation");  // shared by every server
  by_address_.keep_counts_in(storage_, "uploads_by_address");
}

namespace {
// The day's byte counts of the held pool, in the limit counts every server shares (aligned days).
constexpr const char* kNewcomerBytes = "held_newcomers";
std::string network_bytes_key(const std::string& network) {
  return "held_network/" + network;
}
int64_t day_start(int64_t now) {
  return now - now % 86400;
}
}  // namespace

uint64_t UploadHandler::edition_held_bytes(const std::string& edition_code) {
  uint64_t total = 0;
  for (JokeStatus status : {JokeStatus::pending, JokeStatus::hidden})
    for (const JokeRecord& j : storage_.by_status(status))
      if (j.edition == edition_code) {
        std::error_code ec;
        uint64_t n = std::filesystem::file_size(media_.held_path(j.id), ec);
        if (!ec) total += n;
      }
  return total;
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
  auto session = sessions_.live_session(u.session, peer);
  bool verified = who.kind == ClaimedIdentity::Kind::user && session && !session->verified_user.empty() &&
                  session->verified_user == who.user_id;
  auto known =
      sessions_.known_installation(u.installation > 0 ? std::optional<int64_t>(u.installation) : std::nullopt, peer);
  int64_t installation = verified ? session->installation : known ? known->id : 0;
  bool newcomer = false;
  const std::string network = network_prefix(peer);
  if (!verified) {
    const UploadQuotas& q = sessions_.settings().uploads;
    int64_t t = sessions_.now();
    // The held pool is shared: newcomers, any one network and any one edition get a part of it,
    // not all. The day's shares are counted where every server counts them.
    newcomer = is_newcomer(known, known && !storage_.heard_ids(known->id, std::string(edition.code)).empty(), q, t);
    HeldPool pool;
    pool.held = media_.held_bytes();
    pool.edition_held = edition_held_bytes(std::string(edition.code));
    pool.newcomers_today = static_cast<uint64_t>(storage_.counted(kNewcomerBytes, day_start(t)));
    pool.network_today = static_cast<uint64_t>(storage_.counted(network_bytes_key(network), day_start(t)));
    if (hold_verdict(newcomer, pool, q) != HoldVerdict::may_hold) return refuse(UploadRefusal::quota);
    if (!by_address_.under_limit(peer, t) || !by_installation_.under_limit(std::to_string(installation), t))
      return refuse(UploadRefusal::quota);
    // The checks may read counts a second old (kept in the shared store); the counting is exact.
    if (!by_address_.allow(peer, t) || !by_installation_.allow(std::to_string(installation), t))
      return refuse(UploadRefusal::quota);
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
  if (!verified) {
    int64_t day = day_start(sessions_.now());
    auto bytes = static_cast<int64_t>(mp3->size());
    // Held already: a count that cannot be written is not the uploader's loss.
    try {
      storage_.add_to_count(network_bytes_key(network), day, bytes);
      if (newcomer) storage_.add_to_count(kNewcomerBytes, day, bytes);
    } catch (const std::exception&) {
    }
    return format_trimite_approval(u.session, approval_text(edition.language));
  }
  return sessions_.upload_reply(u.session, installation, edition, id);
}

}  // namespace jr::server
