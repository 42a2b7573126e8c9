// Builds the reply lines of the protocol: the joke-list layout shared by "access", "search" and
// "trimite" (B = 3 + 14 T, then the trailer, tellers and advert values) and the short replies.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/http/reply_body.h"
#include "server/storage/storage.h"

namespace jr::server {

struct TellerRow {
  std::string name, user_id;
  std::string score;  // whole percent, or empty when the teller has no votes
  int64_t votes = 0, jokes = 0;
};

struct AdvertSettings {
  int64_t campaign = 1;     // adverts run when above 0
  int64_t counter_ref = 4;  // moves before the next interstitial
  int64_t counter_set = 6;  // value counter_ref takes after each advert
};

struct ListTrailer {
  std::string message_kind = "none";  // "mentenanta", "message" or anything else for none
  std::string message_text;
  std::vector<int64_t> heard, voted;
  std::vector<std::pair<std::string, int64_t>> counts;
  std::string stream_url;
  std::vector<TellerRow> tellers;
  AdvertSettings ads;
};

// The 14 columns of one joke, each preceded by "|".
void append_joke_columns(std::string& out, const JokeRecord& joke);

// The parts of a list reply that are the same for every listener of an edition, formatted once
// and reused while the edition's content does not change.
struct SharedListParts {
  std::string jokes;    // "|T" and the joke columns
  std::string counts;   // "EN,120,FR,45,..."
  std::string tellers;  // "|U" and the teller fields
};
SharedListParts format_shared_parts(const std::vector<JokeRecord>& jokes,
                                    const std::vector<std::pair<std::string, int64_t>>& counts,
                                    const std::vector<TellerRow>& tellers);
// The whole reply from shared parts plus this listener's fields (the trailer's own vectors for
// counts, tellers and jokes are not read).
std::string format_list_reply(const std::string& name, int64_t session, const SharedListParts& shared,
                              const ListTrailer& trailer);

// The shared parts ready to send to every listener: formatted once, deflated once.
struct SharedListTexts {
  std::shared_ptr<const SharedText> jokes, counts, tellers;
};
SharedListTexts share_parts(SharedListParts parts);
// The same reply as format_list_reply, as pieces: the shared texts held, not copied, with this
// listener's fields between them.
ReplyBody list_reply_body(const std::string& name, int64_t session, const SharedListTexts& shared,
                          const ListTrailer& trailer);

// "access|<session>|T|<jokes>|<trailer>", also used for "trimite" with name "trimite".
std::string format_list_reply(const std::string& name, int64_t session, const std::vector<JokeRecord>& jokes,
                              const ListTrailer& trailer);
// The list with the joke of that id moved to its end (unchanged when it is not there).
std::vector<JokeRecord> with_joke_last(std::vector<JokeRecord> jokes, int64_t id);
// "search|<kind>|T|<jokes>": the search reply ends after the joke columns.
std::string format_search_reply(const std::string& kind, const std::vector<JokeRecord>& jokes);
// "EN,120,FR,45,...".
std::string format_counts(const std::vector<std::pair<std::string, int64_t>>& counts);
std::string format_welcome(const std::vector<std::pair<std::string, int64_t>>& counts, int64_t installation);
std::string format_check_vote(bool plus, bool counted);
std::string format_trimite_failed(const std::string& message);
std::string format_trimite_approval(int64_t session, const std::string& message);

}  // namespace jr::server
