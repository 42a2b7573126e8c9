// Tests of the message catalogue: lookups per edition, built texts, the placeholder and
// login-issue tests, and the integrity of the data table itself.
#include "editions/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editions/catalogue_rows.h"

namespace jr::editions {
namespace {

// Checks the message catalogue from two sides. The first tests go through the public lookups,
// which take an edition code, pick its text column and return an optional that is empty when the
// edition is unknown or has no such text. The CatalogueData tests read the row tables directly and
// verify properties of whole columns, such as presence, valid UTF-8 and the number of value slots.
// The eight editions share seven columns, since RO_KZ reads the RO column apart from the texts it
// has of its own. The loops over this list and over kMsgCount take in new messages by themselves.
constexpr std::string_view kEditions[] = {"RO", "RO_KZ", "EN", "FR", "IT", "PT_BR", "PT_PT", "SP"};

// One lookup and its exact result, spaces and line breaks included, because the leading blanks and
// "\n" in labels such as AllJokes are part of the text.
struct FixedCase {
  Msg msg;
  std::string_view country;
  std::string_view expected;
};

// The rows are a sample, chosen where editions part ways: RO_KZ beside RO, PT_BR beside PT_PT, and
// pairs of messages that share a text in one column but not in another. An empty expected text, as
// for Home in FR, still means the lookup has a value; it differs from a message the edition
// doesn't have.
TEST(CatalogueText, FixedRowsPerEdition) {
  const FixedCase cases[] = {
      {Msg::DoYouKnowAGoodJoke, "RO", "Ştii un banc bun?"},
      {Msg::DoYouKnowAGoodJoke, "RO_KZ", "Ştii un banc bun?"},
      {Msg::DoYouKnowAGoodJoke, "SP", "Sabes un buen chiste?"},
      {Msg::AllJokes, "EN", "    All jokes"},
      {Msg::AllJokes, "FR", "     Toutes\n   les blagues"},
      {Msg::AllJokes, "IT", "    Tutte le\n   barzellette"},
      {Msg::Home, "RO", "radio"},
      {Msg::Home, "RO_KZ", "radio"},
      {Msg::Home, "EN", "home"},
      {Msg::Home, "FR", ""},
      {Msg::Home, "PT_PT", ""},
      {Msg::NotListened, "PT_BR", "Não ouvida"},
      {Msg::NotListened, "PT_PT", "Não escutada"},
      {Msg::SearchJokeJoker, "FR", "Recherche blague(ur)"},
      // RO_KZ's two texts of its own; everywhere else it reads RO, with Pivolt.
      {Msg::LikeGrentuOnFb, "RO_KZ", "Îţi place Pivolt?"},
      {Msg::LikeGrentuOnFb, "RO", "Vrei să ştii când apar bancuri noi?\nLike pagina Pivolt"},
      {Msg::LikeGrentuOnFb, "EN", "Like Grentu on FB and you'll know when new jokes are added"},
      {Msg::SpuneLAiciSiFaIntreagaTaraSaRada, "RO_KZ", "Spune-l aici şi fă întreaga ţară să râdă!"},
      {Msg::YouNeedToBeLoggedInToVoteUp, "RO_KZ",
       "Trebuie să fii logat pentru a putea vota.\nApasă LOG IN pentru autentificare. Aşa cum şi "
       "Facebook îţi va confirma, Pivolt nu primeşte decât profilul tău public şi email-ul."},
      {Msg::UpsAPicatRadioul, "RO_KZ",
       "Ups.. A picat radioul.. L-ai stricat :)\nTe rugăm să încerci mai târziu.."},
      {Msg::TheAuthorWillBeAnonymous, "EN",
       "The author will be ANONYMOUS.\nWithout LOG IN, you will be an unknown joker.\nPress Send "
       "again to confirm."},
      {Msg::TheAuthorWillBeAnonymous, "RO",
       "Bancul va avea autor ANONIM.\nFără LOG IN, vei fi un bancher necunoscut.\n\nApasă din nou "
       "Trimite pentru confirmare."},
      // The two error rows share EN but not RO or FR.
      {Msg::OopsErrorPleaseTryAgainUpload, "EN", "Oops! There was an error.. Please try again.."},
      {Msg::OopsErrorPleaseTryAgainErrorReply, "EN",
       "Oops! There was an error.. Please try again.."},
      {Msg::OopsErrorPleaseTryAgainUpload, "RO",
       "Ups! A dat eroare.. Te rugăm să mai încerci încă o dată"},
      {Msg::OopsErrorPleaseTryAgainErrorReply, "RO",
       "Ups! A dat eroare.. Te rugam sa mai încearci inca o data"},
      {Msg::OopsErrorPleaseTryAgainUpload, "FR",
       "Oups! Il y avait une erreur.. S'il te plaît reesaye.."},
      {Msg::OopsErrorPleaseTryAgainErrorReply, "FR",
       "Oups! Il y avait une erreur.. S'il te plaît essayer à nouveau.."},
      // SP names the email differently after the vote-down button.
      {Msg::YouNeedToBeLoggedInToVoteDown, "SP",
       "Tienes que estar autenticado para poder votar.\nPresiona LOG IN para la autenticación. "
       "Como Facebook confirmará, Olvento recibe sólo su perfil público y correo electrónico."},
      {Msg::YouNeedToBeLoggedInToVoteUp, "SP",
       "Tienes que estar autenticado para poder votar.\nPresiona LOG IN para la autenticación. "
       "Como Facebook confirmará, Olvento recibe sólo su perfil público y email."},
      {Msg::YouNeedToBeLoggedInToVoteDown, "EN",
       "You need to be logged in to vote.\nPress LOG IN for authentication. As Facebook will "
       "confirm, Grentu receives only your public profile and email."},
      {Msg::JokesYouDidntListenAreNowListed, "PT_BR",
       "Piadas que não ouviste estão agora listadas"},
      {Msg::JokesYouDidntListenAreNowListedAfterBestOff, "PT_BR",
       "As piadas que não ouviste estão agora listadas"},
      {Msg::JokesYouDidntListenAreNowListedAfterBestOff, "FR",
       "Les blagues que tu n'as pas écouté sont maintenant listées"},
      {Msg::Stop, "IT", "Stop"},
      {Msg::Start, "PT_PT", "Start"},
      {Msg::Send, "SP", "Envía"},
      {Msg::GoToFirst, "RO", "mergi la primul"},
      {Msg::ConnectionDown, "EN",
       "Hmm..\nYour internet connection is down or our server is not responding.\nPlease come "
       "back later!"},
  };
  for (const auto& c : cases) {
    // The message enum has no printable name, so its number is shown with the edition; the trace
    // is attached to each failure inside this pass of the loop.
    SCOPED_TRACE(testing::Message() << c.country << " row " << static_cast<int>(c.msg));
    const auto got = text(c.msg, c.country);
    // Has to end the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.expected);
  }
}

// Codes match whole and in the given case: "ro", the cut "RO_" and the bare "PT" select nothing,
// and neither does "NA", the value the controller holds before an edition is chosen. Each function
// has to pass the missing column on as an empty optional instead of falling back to some language.
TEST(CatalogueText, UnknownEditionSelectsNothing) {
  for (std::string_view country : {"NA", "", "ro", "RO_", "KZ", "PT"}) {
    SCOPED_TRACE(country);
    EXPECT_FALSE(column_for(country).has_value());
    EXPECT_FALSE(text(Msg::ConnectionDown, country).has_value());
    EXPECT_FALSE(joke_n_of_m(country, 1, 2).has_value());
    EXPECT_FALSE(teller_line(country, 1, "", 3).has_value());
    EXPECT_FALSE(edition_label(country).has_value());
    EXPECT_FALSE(question_text_size(country).has_value());
  }
}

TEST(CatalogueText, EditionOnlyRowsHaveNoTextElsewhere) {
  for (std::string_view country : kEditions) {
    SCOPED_TRACE(country);
    // Comparing has_value with the condition tests both directions at once: the text must exist in
    // the named edition and must be missing in the others.
    EXPECT_EQ(text(Msg::SpuneLAiciSiFaIntreagaTaraSaRada, country).has_value(), country == "RO_KZ");
    EXPECT_EQ(text(Msg::UpsAPicatRadioul, country).has_value(),
              country == "RO" || country == "RO_KZ");
  }
}

TEST(CatalogueText, RoKzReadsRoExceptItsTwoRows) {
  for (std::size_t i = 0; i < kMsgCount; ++i) {
    const auto msg = static_cast<Msg>(i);
    if (msg == Msg::LikeGrentuOnFb || msg == Msg::SpuneLAiciSiFaIntreagaTaraSaRada) continue;
    SCOPED_TRACE(i);
    // Whole optionals are compared, so two missing texts count as equal, while a text found on one
    // side only fails.
    EXPECT_EQ(text(msg, "RO_KZ"), text(msg, "RO"));
  }
}

TEST(CatalogueText, ColumnsOfEditions) {
  EXPECT_EQ(column_for("RO"), Column::RO);
  EXPECT_EQ(column_for("RO_KZ"), Column::RO);
  EXPECT_EQ(column_for("EN"), Column::EN);
  EXPECT_EQ(column_for("PT_BR"), Column::PT_BR);
  EXPECT_EQ(column_for("PT_PT"), Column::PT_PT);
  EXPECT_EQ(column_for("SP"), Column::SP);
}

// Pairs a finished text with its expected form. The functions run while the array of cases is
// being built, so got already holds the result; an edition that isn't known would leave it empty,
// which the loops check before reading it.
struct BuiltCase {
  std::optional<std::string> got;
  std::string expected;
};

// A few rows carry rules of their own. Seconds are padded to two digits, so (0, 5) reads "0:05",
// while minutes are not. A value is inserted as it stands: the term "a {} b" keeps its braces,
// which must not be taken for another slot. Edition labels show two letters after a line break and
// 45 spaces, and RO_KZ shows "RO".
TEST(CatalogueBuilt, TextsWithValues) {
  const BuiltCase cases[] = {
      {joke_n_of_m("EN", 3, 10), "Joke 3 of 10"},
      {joke_n_of_m("FR", 3, 10), "Blague 3 de 10"},
      {joke_n_of_m("IT", 3, 10), "Barzelletta 3 di 10"},
      {joke_n_of_m("RO_KZ", 1, 1200), "Banc 1 din 1200"},
      {by_author("EN", "Ana Pop"), "by Ana Pop"},
      {by_author("IT", "Gino"), "da Gino"},
      {listened_n_times("PT_BR", "4"), "Ouvida 4 vezes"},
      {listened_n_times("PT_PT", "4"), "Escutada 4 vezes"},
      {listened_n_times("RO", "0"), "Ascultat de 0 ori"},
      {score_funny("EN", 67, 3), "67% funny from 3 votes"},
      {score_funny("SP", 100, 2), "100% gracioso sobre 2 votos"},
      {loading_joke("EN", 0), "Loading joke: 0%"},
      {loading_joke("IT", 42), "Caricamento: 42%"},
      {loading_joke("PT_PT", 100), "A carregar piada: 100%"},
      {recording_timer("EN", 0, 5), "Recording... 0:05 (max 3 minutes)"},
      {recording_timer("EN", 2, 30), "Recording... 2:30 (max 3 minutes)"},
      {recording_timer("RO", 1, 0), "Se înregistrează... 1:00 (maxim 3 minute)"},
      {recording_timer("PT_BR", 0, 9), "Gravando... 0:09 (max 3 minutos)"},
      {recording_timer("SP", 0, 10), "Grabación... 0:10 (max 3 minutos)"},
      {voice_thin("EN", 35), "Voice 35% thin"},
      {voice_thin("FR", 35), "Voix aigue 35%"},
      {voice_thin("RO", 0), "Voce 0% subţiată"},
      {upload_wait("EN", 12),
       "Sending...\nPlease wait 12 seconds to finish and that's it.\nPatience..."},
      {upload_wait("PT_PT", 2),
       "A enviar...\nPor favor espera 2 segundos para terminar.\nPaciência..."},
      {only_jokes_with("EN", "cat"), "Only jokes with \"cat\" are listed"},
      {only_jokes_with("SP", "gato"), "Filtrando chistes que contengan \"gato\""},
      {no_joke_with("RO", "x"), "Nu există niciun banc cu \"x\". Dar poti spune tu unul :)"},
      {no_joke_with("EN", "a {} b"), "There is no joke with \"a {} b\". But you could say one :)"},
      {jokers_title("EN", 0), "Jokers (0)"},
      {jokers_title("IT", 57), "Burloni (57)"},
      {edition_label("PT_BR"), "\n" + std::string(45, ' ') + "BR"},
      {edition_label("RO_KZ"), "\n" + std::string(45, ' ') + "RO"},
      {edition_label("PT_PT"), "\n" + std::string(45, ' ') + "PT"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.got.has_value()) << c.expected;
    EXPECT_EQ(*c.got, c.expected);
  }
}

// Two choices shape the line. A count of exactly 1 takes the singular noun, and an empty score
// takes the no-score wording, so ("EN", 1, "", 3) gives "1 joke, no score, 3 votes". The votes
// word doesn't change with its number, hence "1 votes".
TEST(CatalogueBuilt, TellerLineForms) {
  const BuiltCase cases[] = {
      {teller_line("EN", 12, "80", 30), "12 jokes, score 80, 30 votes"},
      {teller_line("EN", 2, "", 4), "2 jokes, no score, 4 votes"},
      {teller_line("EN", 1, "", 3), "1 joke, no score, 3 votes"},
      {teller_line("EN", 1, "100", 1), "1 joke, score 100, 1 votes"},
      {teller_line("RO", 1, "", 0), "1 banc, fara scor, 0 voturi"},
      {teller_line("RO_KZ", 5, "55", 9), "5 bancuri, scor 55, 9 voturi"},
      {teller_line("IT", 3, "", 2), "3 barzellette, senza score, 2 voti"},
      {teller_line("PT_BR", 1, "70", 2), "1 piada, escora 70, 2 votos"},
      {teller_line("SP", 4, "", 2), "4 chistes, sin escora, 2 votos"},
      // A count below 1 takes none of the no-score forms.
      {teller_line("EN", 0, "", 0), "0 jokes, score , 0 votes"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.got.has_value()) << c.expected;
    EXPECT_EQ(*c.got, c.expected);
  }
}

// The function takes a column instead of the current edition, because the welcome buttons for all
// languages are on screen together and each keeps its own.
TEST(CatalogueBuilt, WelcomeCountsKeepTheButtonsLanguage) {
  EXPECT_EQ(welcome_count(Column::RO, "12"), "12 bancuri");
  EXPECT_EQ(welcome_count(Column::EN, "120"), "120 jokes");
  EXPECT_EQ(welcome_count(Column::FR, "45"), "45 blagues");
  EXPECT_EQ(welcome_count(Column::IT, "7"), "7 barzellette");
  EXPECT_EQ(welcome_count(Column::PT_BR, "3"), "3 piadas");
  EXPECT_EQ(welcome_count(Column::PT_PT, "0"), "0 piadas");
  EXPECT_EQ(welcome_count(Column::SP, "9"), "9 chistes");
}

// Any started percent counts as a full one: 1 of 1000 is 0.1% and gives 1, 1 of 3 is 33.3% and
// gives 34. As 999 of 1000 already gives 100, a reading of 100 doesn't prove that the download is
// complete.
TEST(CatalogueBuilt, LoadingPercentRoundsUp) {
  EXPECT_EQ(loading_percent(0, 1000), 0);
  EXPECT_EQ(loading_percent(1, 1000), 1);
  EXPECT_EQ(loading_percent(999, 1000), 100);
  EXPECT_EQ(loading_percent(500, 1000), 50);
  EXPECT_EQ(loading_percent(1000, 1000), 100);
  EXPECT_EQ(loading_percent(1, 3), 34);
  EXPECT_EQ(loading_percent(123, 0), 0);                    // total not known yet
  // Multiplying 2^62 by 100 before dividing would not fit in 64 bits, so the percent has to be
  // worked out another way for sizes like this.
  EXPECT_EQ(loading_percent(1ULL << 62, 1ULL << 62), 100);  // no overflow on huge sizes
}

TEST(CatalogueBuilt, QuestionTextSize) {
  EXPECT_EQ(question_text_size("EN"), 21);
  EXPECT_EQ(question_text_size("RO_KZ"), 21);
  EXPECT_EQ(question_text_size("FR"), 19);
  EXPECT_EQ(question_text_size("IT"), 20);
}

// The test takes no edition, so a placeholder left in the field is still recognised after a change
// of edition. Only the whole text counts: a different case, a trailing space or a missing part
// makes it an ordinary search term.
TEST(CataloguePlaceholder, AnyEditionsPlaceholderCounts) {
  for (std::string_view p :
       {"Caută banc / bancher", "Search joke / joker", "Recherche blague(ur)", "Cerca barzelletta",
        "Buscar piada / piadista", "Procurar piada", "Busca un chiste"})
    EXPECT_TRUE(is_search_placeholder(p)) << p;
  for (std::string_view s : {"", "Search joke", "search joke / joker", "Search joke / joker ",
                             "piada", "Cerca barzelletta!"})
    EXPECT_FALSE(is_search_placeholder(s)) << s;
}

// The fragment has to work as a marker: found in the login-issue text of every edition and in no
// other message of any edition. A new or reworded message that happens to contain it fails the
// second half.
TEST(CatalogueFragment, LoginIssueRecognisedInEveryEdition) {
  for (std::string_view country : kEditions) {
    const auto t = text(Msg::ThereIsAnIssueWithYourLogin, country);
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(has_login_issue_fragment(*t)) << country;
  }
  for (std::size_t i = 0; i < kMsgCount; ++i) {
    const auto msg = static_cast<Msg>(i);
    if (msg == Msg::ThereIsAnIssueWithYourLogin) continue;
    for (std::string_view country : kEditions) {
      const auto t = text(msg, country);
      // Messages that exist only in some editions give an empty optional here and are passed over.
      if (t) {
        EXPECT_FALSE(has_login_issue_fragment(*t)) << country << " row " << i;
      }
    }
  }
  EXPECT_FALSE(has_login_issue_fragment(""));
  EXPECT_FALSE(has_login_issue_fragment("Vote registered"));
}

// ---- integrity of the data ----

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the sequence length: 110 means 2 bytes, 1110 means 3,
    // 11110 means 4. In "ă", bytes C4 83, C4 >> 5 is 6, so the length is 2. A continuation byte in
    // first place matches none of these and gives 0.
    const std::size_t len = b < 0x80         ? 1
                            : (b >> 5) == 6  ? 2
                            : (b >> 4) == 14 ? 3
                            : (b >> 3) == 30 ? 4
                                             : 0;
    // A length of 0 has to leave here, as i would otherwise never advance. The second test catches
    // a character cut off by the end of the text and keeps the loop below within bounds.
    if (len == 0 || i + len > s.size()) return false;
    // Each following byte must start with the bits 10, so shifted right by 6 it is 2: 83 >> 6
    // gives 2.
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}

std::size_t count_slots(std::string_view s) {
  std::size_t n = 0;
  // The search resumes two characters on, just past the slot found, so no slot is counted twice.
  for (auto p = s.find("{}"); p != std::string_view::npos; p = s.find("{}", p + 2)) ++n;
  return n;
}

// Reads the cells themselves, where a lookup could hide which column is at fault. A cell is in one
// of two states: absent, marked by rows::none, or a text, which may be empty only for Home outside
// RO and EN. EXPECT_EQ on plain char pointers compares addresses, so it recognises the marker and
// not some equal text.
TEST(CatalogueData, EveryRequiredTextIsPresent) {
  for (const auto& row : rows::fixed_rows()) {
    const auto msg = row.msg;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      const auto column = static_cast<Column>(c);
      SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(msg) << " column " << c);
      const char* cell = rows::in(row.texts, column);
      // The first message lives only in the RO_KZ cell, so all seven columns lack it; the second
      // exists in RO alone. Any other gap is a missing translation.
      const bool may_be_absent = msg == Msg::SpuneLAiciSiFaIntreagaTaraSaRada ||
                                 (msg == Msg::UpsAPicatRadioul && column != Column::RO);
      if (may_be_absent) {
        EXPECT_EQ(cell, rows::none);
        continue;
      }
      // Ends the test before the cell is read as text, since the marker isn't one.
      ASSERT_NE(cell, rows::none);
      const std::string_view t = cell;
      const bool may_be_empty = msg == Msg::Home && column != Column::RO && column != Column::EN;
      EXPECT_EQ(t.empty(), may_be_empty);
      EXPECT_TRUE(valid_utf8(t));
      // Fixed texts are shown as stored, with nothing to fill a slot, so a "{}" in one of them
      // would reach the screen.
      EXPECT_EQ(count_slots(t), 0u);
    }
    const bool own_kz = msg == Msg::LikeGrentuOnFb || msg == Msg::SpuneLAiciSiFaIntreagaTaraSaRada;
    // Both messages with a RO_KZ text must hold it, and every other row must carry the as_ro
    // marker. Giving RO_KZ another text means extending own_kz and the exceptions in
    // RoKzReadsRoExceptItsTwoRows.
    EXPECT_EQ(row.ro_kz != rows::as_ro, own_kz) << static_cast<int>(msg);
  }
}

TEST(CatalogueData, BuiltRowsHoldTheirValuesInEveryColumn) {
  for (const auto& row : rows::built_rows()) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(row.form) << " column " << c);
      const char* cell = rows::in(row.texts, static_cast<Column>(c));
      ASSERT_NE(cell, rows::none);
      // The slots in each column must equal the number of values the form takes: a translation
      // that drops a "{}" would lose a value, and one too many would have nothing to fill it.
      EXPECT_EQ(count_slots(cell), static_cast<std::size_t>(row.values));
      EXPECT_TRUE(valid_utf8(cell));
    }
  }
  for (const auto& w : rows::teller_words())
    for (const char* word : {w.jokes, w.joke, w.score, w.no_score, w.votes}) {
      ASSERT_NE(word, rows::none);
      EXPECT_FALSE(std::string_view(word).empty());
    }
}

// The messages that ask for a second press quote the label of the send button. Changing Send in
// one column therefore means changing these two messages in the same column, or the user is told
// to press a word that isn't on any button.
TEST(CatalogueData, SendAgainMessagesNameTheColumnsSendWord) {
  for (std::string_view country : kEditions) {
    SCOPED_TRACE(country);
    const std::string send(*text(Msg::Send, country));
    const std::string anonymous(*text(Msg::TheAuthorWillBeAnonymous, country));
    EXPECT_NE(anonymous.find(send), std::string::npos);
    EXPECT_NE(text(Msg::JokeWillBePublishedOnceTheVideoFinishes, country)->find(send),
              std::string::npos);
    // An empty line before the last sentence everywhere but EN.
    EXPECT_EQ(anonymous.find("\n\n") != std::string::npos, country != "EN");
  }
}

// True when a word of `s` starts with `stem` (the stem's first letter in either case).
bool has_word_starting(std::string_view s, std::string_view stem) {
  const auto lower = std::string(stem);
  auto upper = lower;
  // Plain ASCII arithmetic, so a stem has to be non-empty and start with a letter from a to z; its
  // later bytes may be anything, as in "ouç".
  upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
  for (const auto& form : {lower, upper})
    for (auto p = s.find(form); p != std::string_view::npos; p = s.find(form, p + 1)) {
      // The start of the text counts as a space, so a first word can match. Only a space or a line
      // break opens a word: "ouv" matches in "Não ouvida" but not in "louva".
      const auto before = p == 0 ? ' ' : s[p - 1];
      if (before == ' ' || before == '\n') return true;
    }
  return false;
}

// Keeps a text copied between the two Portuguese columns from going unnoticed: PT_BR uses "ouvir"
// and PT_PT "escutar". The first verb needs two stems, "ouv" and "ouç", because its spelling
// changes between forms.
TEST(CatalogueData, PortugueseColumnsUseTheirOwnListeningVerb) {
  for (std::size_t i = 0; i < kMsgCount; ++i) {
    const auto br = text(static_cast<Msg>(i), "PT_BR");
    const auto pt = text(static_cast<Msg>(i), "PT_PT");
    EXPECT_EQ(br.has_value(), pt.has_value()) << i;
    if (!br || !pt) continue;
    EXPECT_FALSE(has_word_starting(*br, "escut")) << "PT_BR row " << i;
    EXPECT_FALSE(has_word_starting(*pt, "ouv")) << "PT_PT row " << i;
    EXPECT_FALSE(has_word_starting(*pt, "ouç")) << "PT_PT row " << i;
  }
  // The loop above only checks that stems are absent, which a helper that never matched would also
  // satisfy. These two lines show that it does find them, in either case of the first letter.
  EXPECT_TRUE(has_word_starting(*text(Msg::Play, "PT_BR"), "ouç"));
  EXPECT_TRUE(has_word_starting(*text(Msg::Play, "PT_PT"), "escut"));
}

}  // namespace
}  // namespace jr::editions
