// The message catalogue: every text the app writes into a control, per edition language.
// Fixed rows are looked up by `Msg`; rows with numbers or names in them are built by functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jr::editions {

// The seven language columns. RO_KZ reads the RO column except in the rows that carry an
// RO_KZ text of their own.
enum class Column : std::uint8_t { RO, EN, FR, IT, PT_BR, PT_PT, SP };
inline constexpr std::size_t kColumnCount = 7;

// The column an edition code reads: "RO" and "RO_KZ" -> RO, "EN" -> EN, ... "SP" -> SP.
// Any other code (in practice "NA", before the first edition is chosen) has no column:
// the caller then writes nothing and leaves the control as it was. No default language.
std::optional<Column> column_for(std::string_view country);

// One enumerator per fixed row, named after its EN text (rows that exist only in the
// Romanian editions after their RO text). The comment gives the control when it is not `info`.
enum class Msg : std::uint8_t {
  // home screen, welcome list and edition switcher
  DoYouKnowAGoodJoke,                // text_stii_banc (size: question_text_size)
  SpuneLAiciSiFaIntreagaTaraSaRada,  // text_intreaga_tara; RO_KZ only
  AllJokes,                          // text_button_listen_one on the home screen
  Home,                              // text_button_listen_one at the first joke; empty in FR..SP
  ListenJokesFromOtherCountries,     // text_country_menu
  UpsAPicatRadioul,                  // the live stream failed; RO editions only
  // menu
  FilterJokes,      // text_filter_menu
  NotListened,      // text_ear_menu
  BestOf,           // text_score_menu
  Authentication,   // text_login_menu
  LikeGrentuOnFb,   // text_like_page_menu; RO_KZ has its own text
  SearchJokeJoker,  // placeholder of text_search
  // current joke
  JokeContainsStrongLanguage,
  GoToLast,   // text_sort
  GoToFirst,  // text_sort
  // playback
  OopsErrorWhileLoadingTheJoke,
  FunnyShareAndMakeYourFriendsLaugh,
  // recording
  WaitASecond,
  JokeTooShortOrVoiceTooLow,
  Stop,   // text_button_record while recording, text_button_play_live while a preview plays
  Start,  // text_button_record once recording stops
  // record panel and preview
  Play,                   // text_button_play_live
  YouCanAdjustYourVoice,  // a preview starts
  AdjustYourVoice,        // text_potriveste_vocea
  BackgroundMusic,        // text_alege_fundal
  JokeTitle,              // text_titlu_banc
  Send,                   // text_button_trimite
  // publish checks
  YouDidntSayAnyJoke,
  TheJokeIsTooShort,
  WowThatsABigJoke,
  TheresNoTitle,
  TheAuthorWillBeAnonymous,
  // upload
  Sending,
  AlmostReady,
  OopsErrorPleaseTryAgainUpload,
  JokeReadyShare,
  // votes and reports
  YouNeedToBeLoggedInToVoteUp,    // after the vote-up button
  YouNeedToBeLoggedInToVoteDown,  // after the vote-down button (differs in SP only)
  YouAlreadyVotedThisJoke,
  VoteRegistered,
  SomethingWrongWithThisJoke,  // first press of report
  TheJokeWasReported,          // second press of report
  // filters
  JokesYouDidntListenAreNowListed,              // not-listened switched on, best off
  JokesYouDidntListenAreNowListedAfterBestOff,  // best switched off, not-listened stays on
  BestJokesYouDidntListenAreNowListed,
  BestJokesAreNowListed,
  AllJokesAreNowListed,
  ThereAreNoNewJokes,
  ThereAreNoNewJokesAmongTheGoodOnes,
  ThereAreNoFunnyJokes,
  ThereAreNoGreatJokesAmongTheNewOnes,
  // Facebook
  YouWillBeRedirectedToFacebook,
  ThereIsAnIssueWithYourLogin,  // "secure_failed"; recognised by has_login_issue_fragment
  // advertising
  JokeWillBePublishedOnceTheVideoFinishes,
  // network and server errors
  ConnectionDown,         // any request over the channel failed
  InsecureServerAddress,  // the configured server address is plain HTTP to another machine
  OopsErrorPleaseTryAgainErrorReply,  // a reply whose first field contains "error"
  // listening without the network
  YouAreOffline,               // the app opened on the last joke list it received
  OfflineJokeNeedsTheNetwork,  // offline, on a joke not kept on the device
};
inline constexpr std::size_t kMsgCount =
    static_cast<std::size_t>(Msg::OfflineJokeNeedsTheNetwork) + 1;

// The text of a fixed row for an edition. nullopt when the edition code is outside the eight,
// or when the row has no text for that edition (the RO_KZ-only line, the RO-only radio
// failure): write nothing then. An empty text (the "home" label in FR..SP) is a text to write.
std::optional<std::string_view> text(Msg msg, std::string_view country);

// Built rows. Every one gives nullopt for an edition code outside the eight. Counts the app
// computes are `long` and written in decimal; values taken from a reply or typed by the user
// are `std::string_view` and inserted exactly as they are.

// txt_banc_id: "Joke " N " of " M.
std::optional<std::string> joke_n_of_m(std::string_view country, long n, long m);
// text_author: "by " A.
std::optional<std::string> by_author(std::string_view country, std::string_view author);
// text_ascultari: "Listened " N " times"; N is the listen count as the list holds it.
std::optional<std::string> listened_n_times(std::string_view country, std::string_view n);
// text_banc_score: P "% funny from " V " votes".
std::optional<std::string> score_funny(std::string_view country, int64_t percent, int64_t votes);
// "Loading joke: " N "%"; N from loading_percent.
std::optional<std::string> loading_joke(std::string_view country, long percent);
// Loaded bytes times 100 over total bytes, rounded up; 0 while the total is unknown (0).
long loading_percent(std::uint64_t loaded, std::uint64_t total);
// "Recording... " M ":" S " (max 3 minutes)": minutes unpadded, seconds with two digits.
std::optional<std::string> recording_timer(std::string_view country, long minutes, long seconds);
// text_potriveste_vocea while the slider moves: "Voice " P "% thin" (FR puts P last).
std::optional<std::string> voice_thin(std::string_view country, long percent);
// The upload countdown: "Sending...\nPlease wait " N " seconds to finish and that's it.\n...".
std::optional<std::string> upload_wait(std::string_view country, long seconds);
// A search found jokes: "Only jokes with \"" Q "\" are listed".
std::optional<std::string> only_jokes_with(std::string_view country, std::string_view query);
// A search found nothing: "There is no joke with \"" Q "\". But you could say one :)".
std::optional<std::string> no_joke_with(std::string_view country, std::string_view query);
// The leaderboard title: "Jokers (" N ")".
std::optional<std::string> jokers_title(std::string_view country, long tellers);
// A take kept from an earlier run waits in the record panel: "Your unsent joke (" M ":" S ")..."
// with the take's length, seconds in two digits.
std::optional<std::string> take_kept(std::string_view country, long minutes, long seconds);
// The line under a teller's name: joke count, score (empty when the teller has none), votes,
// e.g. EN "12 jokes, score 80, 30 votes", "1 joke, no score, 3 votes".
std::optional<std::string> teller_line(std::string_view country, int64_t jokes,
                                       std::string_view score, int64_t votes);

// The count under a welcome-list button, in that button's own language whatever the current
// edition: `button` is the button's column (EN -> "120 jokes", RO -> "12 bancuri"). N as received.
std::string welcome_count(Column button, std::string_view n);

// button_country_menu: "\n", 45 blanks, then the edition's two letters (PT_BR "BR", PT_PT "PT",
// RO_KZ "RO").
std::optional<std::string> edition_label(std::string_view country);

// The text size of text_stii_banc: 21, FR 19, IT 20.
std::optional<int> question_text_size(std::string_view country);

// True when `field` is exactly one of the seven search placeholders (any column): the search
// field then holds no search.
bool is_search_placeholder(std::string_view field);

// True when `info` holds the login-issue text of any edition, recognised by one of the six
// fragments of that row.
bool has_login_issue_fragment(std::string_view info);

}  // namespace jr::editions
