// Membership and addition on the "|"-framed id set text.
#include "app/core/id_set.h"

namespace jr::app::id_set {

bool contains(std::string_view set, std::string_view id) {
  if (id.empty()) return false;
  std::string needle;
  needle.reserve(id.size() + 2);
  needle += '|';
  needle += id;
  needle += '|';
  return set.find(needle) != std::string_view::npos;
}

bool add(std::string& set, std::string_view id) {
  if (id.empty() || id.find('|') != std::string_view::npos) return false;
  if (set.empty()) set = kEmpty;
  if (contains(set, id)) return false;
  std::string out;
  out.reserve(set.size() + id.size() + 1);
  out += '|';
  out += id;
  out += set;
  set = std::move(out);
  return true;
}

}  // namespace jr::app::id_set
