// The catalogue's data tables: one row per message with its seven language columns side by side.
// Shared by the lookup code (catalogue.cpp) and the integrity tests; features use catalogue.h.
#pragma once

#include <array>
#include <span>

#include "editions/catalogue.h"

namespace jr::editions::rows {

// A cell that holds no text: the row does not exist in that column (and is never written).
// An empty text "" is different: it is a text, written into the control.
inline constexpr const char* none = nullptr;
// The RO_KZ cell of a row that reads the RO column in RO_KZ.
inline constexpr const char* as_ro = nullptr;

// One text per column, in the order of `Column`.
struct Texts {
  const char* ro;
  const char* en;
  const char* fr;
  const char* it;
  const char* pt_br;
  const char* pt_pt;
  const char* sp;
};
const char* in(const Texts& texts, Column column);

struct FixedRow {
  Msg msg;
  Texts texts;
  const char* ro_kz;  // as_ro, or the RO_KZ edition's own text
};

// Built rows hold a template per column; each "{}" takes the next value, in the row's order.
enum class Form : unsigned char {
  WelcomeCount,
  JokeNOfM,
  ByAuthor,
  ListenedNTimes,
  ScoreFunny,
  LoadingJoke,
  RecordingTimer,
  VoiceThin,
  UploadWait,
  OnlyJokesWith,
  NoJokeWith,
  JokersTitle,
  TakeKept,
};
inline constexpr std::size_t kFormCount = static_cast<std::size_t>(Form::TakeKept) + 1;

struct BuiltRow {
  Form form;
  int values;  // how many "{}" every column holds
  Texts texts;
};

// The words of a teller line, per column.
struct TellerWords {
  const char* jokes;
  const char* joke;
  const char* score;
  const char* no_score;
  const char* votes;
};

std::span<const FixedRow> fixed_rows();                       // indexed by Msg
std::span<const BuiltRow> built_rows();                       // indexed by Form
const std::array<TellerWords, kColumnCount>& teller_words();  // indexed by Column
// The pieces by which the login-issue text is recognised in `info`, whatever the edition.
std::span<const char* const> login_issue_fragments();

}  // namespace jr::editions::rows
