// The app-wide store, the current edition's store and the id-set keys.
#include "app/core/grentu.h"
#include "app/core/id_set.h"

namespace jr::app {

// Opens stores by name on each call, so stored_data() follows stored_data_name_; id sets grow by
// changing a copy of the text and writing it back only when an id was new.
platform::Store& grentu::main_stored_data() {
  return P.stores.open("main_stored_data");
}

platform::Store& grentu::stored_data() {
  return P.stores.open(stored_data_name_);
}

std::string grentu::stored_text(platform::Store& s, const std::string& key) const {
  return s.text(key).value_or("");
}

void grentu::add_to_id_set(const std::string& key, const std::string& id) {
  auto& store = stored_data();
  std::string set = store.text(key).value_or(std::string(id_set::kEmpty));
  if (id_set::add(set, id)) {
    store.set(key, set);
    store.save();
  }
}

void grentu::merge_into_id_set(const std::string& key, const std::vector<std::string>& ids) {
  auto& store = stored_data();
  std::string set = store.text(key).value_or(std::string(id_set::kEmpty));
  // Writes the key once for the whole batch and, unlike add_to_id_set, makes no save() call here.
  if (id_set::add_all(set, ids) > 0) store.set(key, std::move(set));
}

}  // namespace jr::app
