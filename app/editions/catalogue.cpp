// Looking up the catalogue: the edition code picks a column, built rows fill their values in.
// The texts themselves live in catalogue_rows.cpp.
#include "editions/catalogue.h"

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "editions/catalogue_rows.h"

namespace jr::editions {

namespace {

// The column of an edition and whether RO_KZ's own texts apply.
struct Choice {
  Column column;
  // True only for RO_KZ, which shares column RO with the RO edition, so the column alone cannot
  // tell the two apart.
  bool ro_kz;
};

// Codes match exactly, including case: "PT_BR" is found, while "pt_br" and "NA" give nullopt.
std::optional<Choice> choose(std::string_view country) {
  static constexpr std::pair<std::string_view, Choice> kEditions[] = {
      {"RO", {Column::RO, false}},       {"RO_KZ", {Column::RO, true}},
      {"EN", {Column::EN, false}},       {"FR", {Column::FR, false}},
      {"IT", {Column::IT, false}},       {"PT_BR", {Column::PT_BR, false}},
      {"PT_PT", {Column::PT_PT, false}}, {"SP", {Column::SP, false}},
  };
  for (const auto& [code, choice] : kEditions)
    if (code == country) return choice;
  return std::nullopt;
}

// Writes the template with each "{}" replaced by the next value. Values are never re-scanned,
// so a typed "{}" in a search text stays as typed.
std::string fill(std::string_view form, std::initializer_list<std::string_view> values) {
  std::string out;
  // The 16 extra bytes are only a starting capacity; longer values still fit because the string
  // grows.
  out.reserve(form.size() + 16);
  auto next = values.begin();
  for (std::size_t i = 0; i < form.size(); ++i) {
    // Values are taken by position, so "{} / {}" with "3" and "12" gives "3 / 12". Once they run
    // out, a further "{}" is copied literally, and surplus values are ignored. The bounds test
    // comes before the look at the next character, so a template may end in "{".
    if (form[i] == '{' && i + 1 < form.size() && form[i + 1] == '}' && next != values.end()) {
      out += *next++;
      // Steps over the "}", as the loop's own increment only passes the "{".
      ++i;
    } else {
      out += form[i];
    }
  }
  return out;
}

// Shared path of the built rows that take an edition code. The RO_KZ flag is not consulted, so
// RO_KZ reads the RO template. Each cell must hold a template, because a null pointer cannot
// become a string_view.
std::optional<std::string> build(rows::Form form, std::string_view country,
                                 std::initializer_list<std::string_view> values) {
  const auto choice = choose(country);
  if (!choice) return std::nullopt;
  // The enumerator is the index and the row's own form field is not compared, so the table must
  // stay in Form order.
  const auto& row = rows::built_rows()[static_cast<std::size_t>(form)];
  return fill(rows::in(row.texts, choice->column), values);
}

}  // namespace

// Drops the RO_KZ flag: callers get RO for both Romanian editions.
std::optional<Column> column_for(std::string_view country) {
  if (const auto choice = choose(country)) return choice->column;
  return std::nullopt;
}

std::optional<std::string_view> text(Msg msg, std::string_view country) {
  const auto choice = choose(country);
  if (!choice) return std::nullopt;
  const auto& row = rows::fixed_rows()[static_cast<std::size_t>(msg)];
  // Tested before the RO cell, so a row whose RO cell is none can still have a text in RO_KZ.
  // Without a text of its own, RO_KZ falls through to the RO column.
  if (choice->ro_kz && row.ro_kz != rows::as_ro) return std::string_view(row.ro_kz);
  const char* cell = rows::in(row.texts, choice->column);
  // Compares the pointer, not the characters, so an empty "" passes and is returned as a text to
  // write.
  if (cell == rows::none) return std::nullopt;
  return std::string_view(cell);
}

std::optional<std::string> joke_n_of_m(std::string_view country, long n, long m) {
  // The temporary strings outlive the views on them, since they last until the end of this full
  // expression and fill copies them into its result.
  return build(rows::Form::JokeNOfM, country, {std::to_string(n), std::to_string(m)});
}

std::optional<std::string> by_author(std::string_view country, std::string_view author) {
  return build(rows::Form::ByAuthor, country, {author});
}

std::optional<std::string> listened_n_times(std::string_view country, std::string_view n) {
  return build(rows::Form::ListenedNTimes, country, {n});
}

std::optional<std::string> score_funny(std::string_view country, int64_t percent, int64_t votes) {
  // The percentage is always the first value, so every language's template has to mention it
  // before the votes.
  return build(rows::Form::ScoreFunny, country, {std::to_string(percent), std::to_string(votes)});
}

std::optional<std::string> loading_joke(std::string_view country, long percent) {
  return build(rows::Form::LoadingJoke, country, {std::to_string(percent)});
}

long loading_percent(std::uint64_t loaded, std::uint64_t total) {
  // Before the first progress event the total can be 0; show 0% rather than divide by it.
  if (total == 0) return 0;
  // ceil(loaded * 100 / total) without forming loaded * 100, which could overflow.
  const std::uint64_t whole = loaded / total;
  // Splitting off the remainder leaves only the fraction to round up: 1 of 3 bytes gives 0 + (100
  // + 2) / 3 = 34, and 3 of 3 gives 100 + 2 / 3 = 100.
  const std::uint64_t rest = loaded % total;
  return static_cast<long>(whole * 100 + (rest * 100 + total - 1) / total);
}

std::optional<std::string> recording_timer(std::string_view country, long minutes, long seconds) {
  std::string ss = std::to_string(seconds);
  // Pads 5 to "05". Seconds are not carried into minutes, so 75 stays "75"; the caller splits the
  // time beforehand.
  if (seconds >= 0 && seconds < 10) ss.insert(0, "0");
  return build(rows::Form::RecordingTimer, country, {std::to_string(minutes), ss});
}

std::optional<std::string> voice_thin(std::string_view country, long percent) {
  return build(rows::Form::VoiceThin, country, {std::to_string(percent)});
}

std::optional<std::string> upload_wait(std::string_view country, long seconds) {
  return build(rows::Form::UploadWait, country, {std::to_string(seconds)});
}

std::optional<std::string> take_kept(std::string_view country, long minutes, long seconds) {
  std::string ss = std::to_string(seconds);
  // Same padding as in recording_timer: 1 minute and 7 seconds become "1" and "07".
  if (seconds >= 0 && seconds < 10) ss.insert(0, "0");
  return build(rows::Form::TakeKept, country, {std::to_string(minutes), ss});
}

std::optional<std::string> only_jokes_with(std::string_view country, std::string_view query) {
  return build(rows::Form::OnlyJokesWith, country, {query});
}

std::optional<std::string> no_joke_with(std::string_view country, std::string_view query) {
  return build(rows::Form::NoJokeWith, country, {query});
}

std::optional<std::string> jokers_title(std::string_view country, long tellers) {
  return build(rows::Form::JokersTitle, country, {std::to_string(tellers)});
}

std::optional<std::string> teller_line(std::string_view country, int64_t jokes,
                                       std::string_view score, int64_t votes) {
  const auto column = column_for(country);
  if (!column) return std::nullopt;
  // The line is joined from single words rather than filled into a template, so its order and
  // commas are the same in every language.
  const auto& w = rows::teller_words()[static_cast<std::size_t>(*column)];
  // One joke takes the singular word, any other count the plural. A missing score reads
  // "no score" for a teller with jokes; a count below 1 keeps the plain "score " S form.
  // The votes word stays plural for every count.
  const std::string_view jokes_word = jokes == 1 ? w.joke : w.jokes;
  std::string out = std::to_string(jokes) + " ";
  out += jokes_word;
  out += ", ";
  // With no jokes and an empty score, this test fails and the score word is followed by nothing,
  // as in EN "0 jokes, score , 0 votes".
  if (score.empty() && jokes >= 1) {
    out += w.no_score;
  } else {
    out += w.score;
    out += " ";
    out += score;
  }
  out += ", " + std::to_string(votes) + " ";
  out += w.votes;
  return out;
}

// Takes a column instead of an edition code, so there is no unknown edition to report and the
// result is a plain string.
std::string welcome_count(Column button, std::string_view n) {
  const auto& row = rows::built_rows()[static_cast<std::size_t>(rows::Form::WelcomeCount)];
  return fill(rows::in(row.texts, button), {n});
}

std::optional<std::string> edition_label(std::string_view country) {
  const auto column = column_for(country);
  if (!column) return std::nullopt;
  // Indexed by Column, so the order must follow that enum. The letters are display text, not
  // edition codes: PT_BR shows "BR".
  static constexpr std::array<std::string_view, kColumnCount> kLetters = {"RO", "EN", "FR", "IT",
                                                                          "BR", "PT", "SP"};
  return "\n" + std::string(45, ' ') + std::string(kLetters[static_cast<std::size_t>(*column)]);
}

std::optional<int> question_text_size(std::string_view country) {
  const auto column = column_for(country);
  if (!column) return std::nullopt;
  // Switches on the column, so RO_KZ gets the same size as RO.
  switch (*column) {
    case Column::FR:
      return 19;
    case Column::IT:
      return 20;
    default:
      return 21;
  }
}

bool is_search_placeholder(std::string_view field) {
  const auto& row = rows::fixed_rows()[static_cast<std::size_t>(Msg::SearchJokeJoker)];
  // Every column is tried, not just the current edition's, so a placeholder left from a previous
  // language is still recognised. The whole field must match; a placeholder with extra typed text
  // counts as a search.
  for (std::size_t c = 0; c < kColumnCount; ++c)
    if (field == rows::in(row.texts, static_cast<Column>(c))) return true;
  return false;
}

bool has_login_issue_fragment(std::string_view info) {
  // One fragment anywhere in the text is enough. Fragments must not be empty, since an empty one
  // is found in every string.
  for (const char* fragment : rows::login_issue_fragments())
    if (info.find(fragment) != std::string_view::npos) return true;
  return false;
}

}  // namespace jr::editions
