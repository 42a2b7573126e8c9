// The access reply of 10,000 jokes and 1,000 tellers split and filled into the lists, beside a
// bare split of the same text at "|"; and the id set with 10,000 ids.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/id_set.h"
#include "app/protocol/joke_list.h"
#include "app/protocol/reply.h"

namespace {

using namespace jr::app;

// Three fields lead (kind, a number, the joke count t); the rest is found by counting from them,
// so adding or dropping a field here shifts everything behind it.
std::string make_access_reply(int t, int u) {
  std::string s = "access|4711|" + std::to_string(t);
  for (int i = 1; i <= t; ++i) {
    // Fourteen fields a joke, so joke i starts at field 3 + 14 * (i - 1): joke 1 at 3, joke 2 at
    // 17. The first joins position and id with a dot, as in "1.1001".
    s += "|" + std::to_string(i) + "." + std::to_string(1000 + i) + "|A title of joke " +
         std::to_string(i) + "|Teller " + std::to_string(i % 97) +
         "|1.15|backgr_2|2026-12-01|42|75|3|17|1000" + std::to_string(i) + "|111_222|0|38";
  }
  // Seven fields part the jokes from the tellers, the last being u; with t = 10000 it is field 3 +
  // 140000 + 6 = 140009.
  s += "|message|Hello|1,2,3,|4,|EN,120,FR,45|http://127.0.0.1:8080/radio/live.mp3|" +
       std::to_string(u);
  for (int j = 1; j <= u; ++j)
    s += "|Teller " + std::to_string(j) + "|anonym" + std::to_string(j) + "|80|30|12";
  s += "|1|2|5";
  return s;
}

// Built on the first call and kept; both benchmarks call it ahead of their loops, so making the
// text is never timed.
const std::string& reply() {
  static const std::string r = make_access_reply(10000, 1000);
  return r;
}

void BM_BareSplit(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
      size_t p = text.find('|', start);
      if (p == std::string::npos) {
        // The last field has no bar behind it, so the rest of the text is taken whole.
        out.emplace_back(text.substr(start));
        break;
      }
      out.emplace_back(text.substr(start, p - start));
      start = p + 1;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareSplit)->Unit(benchmark::kMillisecond);

void BM_AccessSplitAndFill(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) {
    const ReplyFields fields(text);
    ReplyReader rd(fields);
    const int t = rd.int_at(2);
    JokeColumns jokes;
    jokes.reset();
    for (int i = 1; i <= t; ++i) jokes.append_from_reply(fields, static_cast<size_t>(i));
    const size_t tt = static_cast<size_t>(t);
    // The teller count sits behind the jokes, so its place depends on t, which has to be read
    // first.
    const int u = rd.int_at(layout::teller_count(tt));
    // One empty entry fills index 0, so teller j lands at index j, as the jokes count from 1.
    std::vector<std::string> names(1), ids(1), scores(1), votes(1), counts(1);
    for (int j = 1; j <= u; ++j) {
      names.push_back(rd.at(layout::teller_field(tt, j, 0)));
      ids.push_back(rd.at(layout::teller_field(tt, j, 1)));
      scores.push_back(rd.at(layout::teller_field(tt, j, 2)));
      votes.push_back(rd.at(layout::teller_field(tt, j, 3)));
      counts.push_back(rd.at(layout::teller_field(tt, j, 4)));
    }
    benchmark::DoNotOptimize(jokes.banc_id_list[jokes.size()].data());
    benchmark::DoNotOptimize(names.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AccessSplitAndFill)->Unit(benchmark::kMillisecond);

void BM_IdSetAdd10000(benchmark::State& state) {
  for (auto _ : state) {
    // Starting again from "|" in each iteration times the whole growth to 10,000 ids, not adds to
    // a full set.
    std::string set = "|";
    for (int i = 0; i < 10000; ++i) id_set::add(set, std::to_string(100000 + i));
    benchmark::DoNotOptimize(set.data());
  }
}
BENCHMARK(BM_IdSetAdd10000)->Unit(benchmark::kMillisecond);

void BM_IdSetContainsIn10000(benchmark::State& state) {
  std::string set = "|";
  for (int i = 0; i < 10000; ++i) id_set::add(set, std::to_string(100000 + i));
  int i = 0;
  for (auto _ : state) {
    // The index runs through all 10,000 ids in turn, so every lookup is a hit and the time
    // averages near and far places.
    benchmark::DoNotOptimize(id_set::contains(set, std::to_string(100000 + (i++ % 10000))));
  }
}
BENCHMARK(BM_IdSetContainsIn10000);

}  // namespace

BENCHMARK_MAIN();
