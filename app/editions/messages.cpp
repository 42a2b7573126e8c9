// The edition's fixed texts on the screen: a catalogue row in the current edition's language,
// or nothing where the edition has no text for it.
#include "app/core/grentu.h"
#include "app/editions/catalogue.h"

namespace jr::app {

std::string grentu::msg(editions::Msg m) const {
  auto t = editions::text(m, country);
  return t ? std::string(*t) : std::string();
}

void grentu::set_msg(const std::string& name, editions::Msg m) {
  if (auto t = editions::text(m, country)) set_text(name, std::string(*t));
}

}  // namespace jr::app
