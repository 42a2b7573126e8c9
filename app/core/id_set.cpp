// Membership and addition on the "|"-framed id set text.
#include "app/core/id_set.h"

#include <string.h>

#include <algorithm>
#include <unordered_set>

namespace jr::app::id_set {

bool contains(std::string_view set, std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  // The framed needle "|" + id + "|" in a small buffer, found with the C library's memmem
  // (a two-way search: ids share their leading digits, so a naive scan stalls on them).
  char buf[66];
  buf[0] = '|';
  std::copy(id.begin(), id.end(), buf + 1);
  buf[id.size() + 1] = '|';
  const std::string_view needle(buf, id.size() + 2);
  return memmem(set.data(), set.size(), needle.data(), needle.size()) != nullptr;
}

bool add(std::string& set, std::string_view id) {
  if (id.empty() || id.size() > 64 || id.find('|') != std::string_view::npos) return false;
  if (set.empty()) set.assign(kEmpty);
  if (contains(set, id)) return false;
  set.insert(0, id);
  set.insert(0, 1, '|');
  return true;
}

namespace {
bool addable(std::string_view id) {
  return !id.empty() && id.size() <= 64 && id.find('|') == std::string_view::npos;
}
}  // namespace

size_t add_all(std::string& set, const std::vector<std::string>& ids) {
  const std::string_view base = set.empty() ? kEmpty : std::string_view(set);
  // The ids the set holds: every piece with a "|" on both sides (what contains() finds).
  std::unordered_set<std::string_view> held;
  for (size_t from = base.find('|'); from != std::string_view::npos;) {
    const size_t to = base.find('|', from + 1);
    if (to == std::string_view::npos) break;
    if (to > from + 1) held.insert(base.substr(from + 1, to - from - 1));
    from = to;
  }
  std::vector<std::string_view> added;
  for (const auto& id : ids) {
    if (!addable(id) || !held.insert(id).second) continue;
    added.push_back(id);
  }
  if (added.empty()) return 0;
  size_t bytes = base.size();
  for (auto id : added) bytes += id.size() + 1;
  std::string out;
  out.reserve(bytes);
  for (auto it = added.rbegin(); it != added.rend(); ++it) {
    out += '|';
    out += *it;
  }
  out += base;
  set = std::move(out);
  return added.size();
}

}  // namespace jr::app::id_set
