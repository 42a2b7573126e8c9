// The web's take journal: the journal's bytes in memory as in the simulator, each record also
// committed to IndexedDB (shell/durable.js), whose records the page reads before the app starts.
#pragma once

#include <string>

#include "platform/devices/take_journal.h"

namespace jr::platform::web {

// Records are committed in one transaction every half second (and when the page hides), so a
// kill loses at most the last half second; storage refused or full: memory only, a console line.
class WebTakeJournal : public TakeJournal {
 public:
  WebTakeJournal();  // takes what the page read from IndexedDB before the start
  void begin() override;
  void append(const float* samples, int64_t count, double level) override;
  void set_title(const std::string& title) override;
  std::optional<KeptTake> load() override;
  void discard() override;

 private:
  void add(const std::string& record, bool now);
  std::string bytes_;
};

}  // namespace jr::platform::web
