// Seeding (see seeder.h). Each distinct text is spoken and encoded once and its MP3 reused,
// so large benchmark editions seed in seconds.
#include "server/seed/seeder.h"

#include <cmath>
#include <ctime>
#include <map>
#include <random>
#include <stdexcept>

#include "server/base/editions.h"
#include "server/graph/graph_standin.h"
#include "server/media/mp3_encoder.h"
#include "server/seed/seed_jokes.h"
#include "server/seed/speech.h"

namespace jr::server {

namespace {

// Fills the requested editions with jokes, tellers and audio. For each edition it creates the
// tellers, then builds the jokes while speaking and encoding each new voice and text pair, stores
// them as pending, writes their files and only then publishes them. The cache of encoded audio and
// the random generator are shared by the whole run, so an edition's random values depend on the
// jokes made before it. A failed file write takes back that edition's jokes and ends the run;
// editions finished earlier stay.
struct Encoded {
  std::string mp3;
  int64_t length_s = 0;
  int64_t loudness = 0;
};

// Mean absolute sample value as a share of full scale, times 400 and capped at 100. A mean of 4096
// is 0.125 of 32768 and gives 50; from 8192 upwards the result is 100. Empty audio gives 0 instead
// of dividing by zero.
int64_t loudness_of(const std::vector<int16_t>& pcm) {
  if (pcm.empty()) return 0;
  double sum = 0;
  for (int16_t s : pcm) sum += std::abs(static_cast<double>(s));
  return std::lround(std::fmin(100.0, sum / static_cast<double>(pcm.size()) / 32768.0 * 400.0));
}

// With six first and six last names, teller 0 gets first 0 and last 0, and teller 6 gets first 0
// and last (1 + 6) % 6 = 1, so the pairs do not repeat before teller 36.
std::string teller_name(std::string_view language, int i) {
  const auto& first = sample_first_names(language);
  const auto& last = sample_last_names(language);
  std::string name = std::string(first[static_cast<size_t>(i) % first.size()]) + " " +
                     std::string(last[static_cast<size_t>(i / static_cast<int>(first.size()) + i) % last.size()]);
  // Teller 36 is back at the first pair, so round is 1 and the name ends in " 2". Names have to
  // differ because storage looks users up by name.
  int round = i / static_cast<int>(first.size() * last.size());
  if (round > 0) name += " " + std::to_string(round + 1);
  return name;
}

}  // namespace

SeedReport seed_editions(Storage& storage, MediaStore& media, const SeedOptions& o) {
  std::vector<const Edition*> editions;
  // The pointers refer to the elements of all_editions(), so that list has to outlive this call.
  if (o.editions.empty()) {
    for (const auto& e : all_editions()) editions.push_back(&e);
  } else {
    for (const auto& code : o.editions) {
      const Edition* e = find_edition(code);
      // Codes are resolved before anything is written, so a mistyped one leaves storage and media
      // untouched.
      if (!e) throw std::runtime_error("unknown edition " + code);
      editions.push_back(e);
    }
  }
  Speaker speaker(o.use_espeak);
  SeedReport report;
  // Tells whether the engine started. A single text can still fall back to a tone in speak().
  report.spoken = speaker.uses_espeak();
  std::mt19937 rng(o.seed);
  std::map<std::string, Encoded> cache;  // voice + text -> encoded audio
  const int64_t now = static_cast<int64_t>(std::time(nullptr));

  for (const Edition* e : editions) {
    const auto& samples = sample_jokes(e->language);
    // Without an explicit number: 3 jokes get 3 tellers, 100 get 6, and 0 still get 1, which keeps
    // the modulo by users.size() valid.
    int tellers = o.tellers > 0 ? o.tellers : std::max(1, std::min(o.per_edition, 6));
    std::vector<GraphUser> users;
    for (int i = 0; i < tellers; ++i) {
      std::string name = teller_name(e->language, i);
      users.push_back(storage.create_or_get_user(make_graph_user(name, i % 2 ? "female" : "male", "")));
    }
    report.tellers += tellers;
    // The edition's jokes go in as one transaction, wait for their files, and are published in
    // a second one: never a listed joke without its audio.
    std::vector<NewJoke> jokes;
    // Points into the cache. std::map never moves its elements, so later insertions leave these
    // pointers valid. Entry k belongs to jokes[k].
    std::vector<const std::string*> mp3s;
    for (int j = 0; j < o.per_edition; ++j) {
      const SampleJoke& s = samples[static_cast<size_t>(j) % samples.size()];
      // The voice is part of the key because the same text sounds different in another voice.
      std::string key = std::string(e->voice) + "\n" + std::string(s.text);
      auto it = cache.find(key);
      if (it == cache.end()) {
        SpokenAudio audio = speaker.speak(std::string(s.text), std::string(e->voice));
        Mp3Options mo;
        // The engine's sample rate can differ from the tone's 44,100 Hz, so the encoder is told
        // the rate of this very audio.
        mo.input_rate = audio.rate;
        auto mp3 = encode_mp3(audio.pcm, mo);
        if (!mp3) throw std::runtime_error("MP3 encoding failed while seeding");
        // Length is rounded up to whole seconds: 55,125 samples at 22,050 Hz are 2.5 s and are
        // stored as 3.
        Encoded enc{std::move(*mp3),
                    static_cast<int64_t>((audio.pcm.size() + static_cast<size_t>(audio.rate) - 1) /
                                         static_cast<size_t>(audio.rate)),
                    loudness_of(audio.pcm)};
        it = cache.emplace(key, std::move(enc)).first;
      }
      NewJoke nj;
      nj.edition = std::string(e->code);
      nj.title = std::string(s.title);
      // Titles repeat once the samples run out: with six samples, j = 6 reuses the first title
      // with " 2" added.
      if (j >= static_cast<int>(samples.size())) nj.title += " " + std::to_string(j / samples.size() + 1);
      // Jokes 4, 9, 14 and so on have no user behind them, which gives the anonymous case sample
      // data too.
      if (j % 5 == 4) {
        nj.teller_name = "Anonym";
        nj.teller_id = "anonym";
      } else {
        const GraphUser& u = users[static_cast<size_t>(j) % users.size()];
        nj.teller_name = u.name;
        nj.teller_id = u.id;
      }
      static const char* rates[] = {"1", "1.1", "1.2", "1.3"};
      // Each joke draws from rng six times in a fixed order. An added, removed or moved draw
      // changes the values that follow it, even with the same seed.
      nj.rate = rates[rng() % 4];
      nj.background = "backgr_" + std::to_string(rng() % 4 + 1);
      nj.length_s = it->second.length_s;
      nj.loudness = it->second.loudness;
      nj.votes_plus = rng() % 21;
      nj.votes_minus = rng() % 9;
      // Starts from the sum of the votes, so a joke never has fewer listens than votes.
      nj.listens = nj.votes_plus + nj.votes_minus + rng() % 60;
      // Older jokes first, so dates grow along the list like the ranks.
      nj.created = now - static_cast<int64_t>(o.per_edition - j) * (365 * 86400 / std::max(o.per_edition, 1)) -
                   static_cast<int64_t>(rng() % 3600);
      nj.locale = std::string(e->language);
      nj.platform = "SEED";
      nj.status = JokeStatus::pending;
      jokes.push_back(std::move(nj));
      mp3s.push_back(&it->second.mp3);
    }
    std::vector<int64_t> ids = storage.add_jokes(jokes);
    for (size_t k = 0; k < ids.size(); ++k) {
      if (media.put(e->path, ids[k], *mp3s[k], true)) continue;
      // Takes back jokes 0 to k with their files, including k, whose write failed. The loop after
      // it deletes the remaining rows, for which no file was attempted.
      for (size_t undo = 0; undo <= k; ++undo) {
        media.remove(e->path, ids[undo]);
        storage.delete_joke(ids[undo]);
      }
      for (size_t rest = k + 1; rest < ids.size(); ++rest) storage.delete_joke(ids[rest]);
      throw std::runtime_error("cannot write the media file of joke " + std::to_string(ids[k]));
    }
    storage.set_statuses(ids, JokeStatus::published);
    report.jokes += static_cast<int>(ids.size());
  }
  return report;
}

}  // namespace jr::server
