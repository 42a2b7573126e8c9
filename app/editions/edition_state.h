// State of the edition choice: the chosen edition, its addresses and page, where the invoke came
// from, and the welcome delay, with their values before the first choice.
#pragma once

#include <string>

namespace jr::app {

struct EditionState {
  std::string country = "NA";
  std::string mainDomain;  // the EN edition's web address until an edition is chosen
  std::string shortURL = "grentu://";
  std::string banc_id_reference = "id";
  std::string fb_page_id;
  std::string invokeSource = "ORG";
  int flag_delay_welcome = 1;
};

}  // namespace jr::app
