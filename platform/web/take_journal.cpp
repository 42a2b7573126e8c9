// The web's take journal: the shared record format, kept in memory and handed to the page's
// IndexedDB one record at a time.
#include "platform/web/take_journal.h"

#include <emscripten.h>

#include <cstdlib>

namespace jr::platform::web {
namespace {

namespace fmt = take_journal_format;

// The bytes the page read before the start (window.jrDurable.take), handed over once.
EM_JS(uint8_t*, jr_durable_take_kept, (int* size), {
  var d = window.jrDurable, t = d && d.take;
  HEAP32[size >> 2] = 0;
  if (!t || !t.length) return 0;
  d.take = null;
  var p = _malloc(t.length);
  HEAPU8.set(t, p);
  HEAP32[size >> 2] = t.length;
  return p;
});

EM_JS(void, jr_durable_take_begin, (const char* header, int size), {
  if (window.jrDurable) window.jrDurable.takeBegin(HEAPU8.slice(header, header + size));
});

EM_JS(void, jr_durable_take_append, (const char* record, int size, int now), {
  if (window.jrDurable) window.jrDurable.takeAppend(HEAPU8.slice(record, record + size), !!now);
});

EM_JS(void, jr_durable_take_clear, (), {
  if (window.jrDurable) window.jrDurable.takeClear();
});

}  // namespace

WebTakeJournal::WebTakeJournal() {
  int size = 0;
  uint8_t* kept = jr_durable_take_kept(&size);
  if (kept) bytes_.assign(reinterpret_cast<const char*>(kept), static_cast<size_t>(size));
  std::free(kept);
}

void WebTakeJournal::add(const std::string& record, bool now) {
  bytes_ += record;
  jr_durable_take_append(record.data(), static_cast<int>(record.size()), now ? 1 : 0);
}

void WebTakeJournal::begin() {
  bytes_ = fmt::header();
  jr_durable_take_begin(bytes_.data(), static_cast<int>(bytes_.size()));
}

void WebTakeJournal::append(const float* samples, int64_t count, double level) {
  if (bytes_.empty()) begin();
  add(fmt::samples_record(samples, count, level), false);
}

void WebTakeJournal::set_title(const std::string& title) {
  if (bytes_.empty()) return;  // no take to name
  add(fmt::title_record(title), true);
}

std::optional<KeptTake> WebTakeJournal::load() {
  return fmt::read(bytes_);
}

void WebTakeJournal::discard() {
  bytes_.clear();
  jr_durable_take_clear();
}

}  // namespace jr::platform::web
