// The scale bench's replies and floor (see scale_cases.h).
#include "bench/app/scale_cases.h"

#include <chrono>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace jr::bench {

const ScaleCase* scale_case(const std::string& name) {
  for (const auto& k : kScaleCases)
    if (name == k.name) return &k;
  return nullptr;
}

std::string joke_list_reply(const char* kind, int n, int tellers) {
  std::string s = std::string(kind) + "|4711|" + std::to_string(n);
  // A rough size per joke and teller, taken up front to avoid regrowing a text of megabytes; a low
  // guess would only cost a reallocation.
  s.reserve(static_cast<size_t>(n) * 110 + static_cast<size_t>(tellers) * 40 + 256);
  for (int i = 1; i <= n; ++i) {
    const std::string id = std::to_string(1000 + i);
    s += "|" + std::to_string(i) + "." + id + "|A title of joke " + std::to_string(i) + "|Teller " +
         std::to_string(i % 97) + "|1.15|backgr_2|2026-12-01|42|75|" + std::to_string(i % 7) + "|" +
         std::to_string(i % 23) + "|anonym" + std::to_string(i % 97) + "|111_222|0|38";
  }
  // The last bar opens the heard list, which makes it field 3 + 14 * n + 2, the index floor_ms
  // reads.
  s += "|none||";
  // Every id is followed by a comma, the last one too: n = 5 gives "1001,1003,1005,", which is (n
  // + 1) / 2 ids.
  for (int i = 1; i <= n; i += 2) s += std::to_string(1000 + i) + ",";
  s += "|";
  for (int i = 1; i <= n; i += 10) s += std::to_string(1000 + i) + ",";
  s += "|EN,120,FR,45,IT,30,PT_BR,20,PT_PT,10,RO,300,SP,15|http://127.0.0.1:8080/radio/live.mp3|";
  s += std::to_string(tellers);
  for (int j = 1; j <= tellers; ++j)
    s += "|Teller " + std::to_string(j) + "|anonym" + std::to_string(j) + "|80|30|12";
  s += "|1|2|5";
  return s;
}

// The views point into the reply, so it must stay unchanged until this returns. A reply without a
// numeric joke count or too short for its heard list throws.
double floor_ms(const std::string& reply, size_t* hits) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t to = reply.find('|', from);
    // At the last field `to` is npos; the huge length is cut to what is left.
    fields.push_back(std::string_view(reply).substr(from, to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  const size_t n = std::stoul(std::string(fields.at(2)));
  std::string_view heard = fields.at(3 + 14 * n + 2);
  std::unordered_set<std::string_view> set;
  // The trailing comma adds no empty id: after it `a` equals the size and the loop ends.
  for (size_t a = 0; a < heard.size();) {
    size_t b = heard.find(',', a);
    if (b == std::string_view::npos) b = heard.size();
    set.insert(heard.substr(a, b - a));
    a = b + 1;
  }
  size_t found = 0;
  for (size_t i = 1; i <= n; ++i) {
    // Joke i's first field is "7.1007" for i = 7; what follows the dot is the id to look up.
    std::string_view f = fields[3 + 14 * (i - 1)];
    found += set.count(f.substr(f.find('.') + 1));
  }
  *hits = found;
  // The clock is read before the vector and the set are destroyed, so freeing them is not counted.
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace jr::bench
