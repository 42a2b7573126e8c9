// Membership and addition on the "|"-framed id set text.
#include "app/core/id_set.h"

#include <string.h>

#include <algorithm>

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

}  // namespace jr::app::id_set
