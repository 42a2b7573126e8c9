// The joke list: 15 parallel lists of the texts received, indexed by position 1..T (index 0
// holds nothing), each a column of views into the reply's bytes; and the joke-list layout of
// the "access", "search" and "trimite" replies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/protocol/text_column.h"

namespace jr::app {

class ReplyFields;

// One joke as its 14 columns carry it; column 0 split into rank and id.
struct JokeRecord {
  std::string rank, id, title, author, pitch, background, date, listens, length, vote_minus,
      vote_plus, user_id, fb_post, flag_porcusor, activity_avg;
};

struct JokeColumns {
  TextColumn banc_id_list, banc_rank_list, banc_title_list, banc_author_list, banc_pitch_value_list,
      banc_background_list, banc_date_list, banc_ascultari_list, banc_counter_length_list,
      banc_vote_minus_list, banc_vote_plus_list, banc_user_id_list, banc_fb_post_id,
      banc_flag_porcusor, banc_activity_avg_list;

  // Empties every list and puts the unused entry 0 in each.
  void reset();
  // Makes room for this many jokes in every list (the lists grow no further while filled).
  void reserve(size_t jokes);
  // Number of jokes held (positions 1..size()).
  size_t size() const { return banc_id_list.empty() ? 0 : banc_id_list.size() - 1; }
  // Appends the joke at the next position: copies every list's entry `from` of `other`.
  void append_from(const JokeColumns& other, size_t from);
  void append(JokeRecord r);
  // Appends joke i (1-based) of a joke-list reply as views into the reply's bytes; stops
  // (MissingField) at a joke whose columns the reply does not all have.
  void append_from_reply(const ReplyFields& fields, size_t i);
  // The record at position p (1..size()); an empty record outside the list.
  JokeRecord record(size_t p) const;
};

class ReplyReader;
// Joke i (1-based) of a joke-list reply; stops (MissingField) at the first missing column.
JokeRecord record_from_reply(const ReplyReader& r, size_t i);

// Field positions of the joke-list layout for T jokes and U tellers.
namespace layout {
constexpr size_t kColumns = 14;
constexpr size_t joke_field(size_t i, size_t c) {
  return 3 + kColumns * (i - 1) + c;
}  // i >= 1
constexpr size_t trailer(size_t t) {
  return 3 + kColumns * t;
}  // B
constexpr size_t message_kind(size_t t) {
  return trailer(t);
}
constexpr size_t message_text(size_t t) {
  return trailer(t) + 1;
}
constexpr size_t heard_ids(size_t t) {
  return trailer(t) + 2;
}
constexpr size_t voted_ids(size_t t) {
  return trailer(t) + 3;
}
constexpr size_t edition_counts(size_t t) {
  return trailer(t) + 4;
}
constexpr size_t stream_address(size_t t) {
  return trailer(t) + 5;
}
constexpr size_t teller_count(size_t t) {
  return trailer(t) + 6;
}
constexpr size_t teller_field(size_t t, size_t j, size_t k) {
  return trailer(t) + 7 + 5 * (j - 1) + k;
}
constexpr size_t admob_campaign(size_t t, size_t u) {
  return trailer(t) + 7 + 5 * u;
}
constexpr size_t admob_counter_ref(size_t t, size_t u) {
  return trailer(t) + 8 + 5 * u;
}
constexpr size_t admob_counter_set(size_t t, size_t u) {
  return trailer(t) + 9 + 5 * u;
}
}  // namespace layout

}  // namespace jr::app
