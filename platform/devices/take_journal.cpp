// The take journal's record format: writing records and reading back what survived.
#include "platform/devices/take_journal.h"

#include <bit>
#include <cstring>

namespace jr::platform::take_journal_format {

namespace {
// sizeof counts the closing NUL, so kMarkSize is 9 - 1 = 8 and the NUL never reaches the file.
constexpr char kMark[] = "JRTAKE1\n";
constexpr size_t kMarkSize = sizeof(kMark) - 1;
constexpr unsigned char kSamples = 1, kTitle = 2;
static_assert(std::endian::native == std::endian::little, "the journal is written little-endian");

uint32_t fnv1a(const char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    // The cast keeps bytes of 0x80 and above from being sign-extended, which would flip the upper
    // 24 bits of the sum.
    h ^= static_cast<unsigned char>(p[i]);
    h *= 16777619u;
  }
  return h;
}

void put_u32(std::string& out, uint32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

// The caller must know that four bytes exist from `at` on; read() checks the lengths first.
uint32_t get_u32(const std::string& in, size_t at) {
  uint32_t v;
  std::memcpy(&v, in.data() + at, 4);
  return v;
}

std::string record(unsigned char type, const std::string& payload) {
  std::string out;
  // 9 bytes surround a payload: 1 for the type, 4 for the length and 4 for the sum.
  out.reserve(payload.size() + 9);
  out.push_back(static_cast<char>(type));
  put_u32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  put_u32(out, fnv1a(payload.data(), payload.size()));
  return out;
}
}  // namespace

std::string header() {
  return std::string(kMark, kMarkSize);
}

std::string samples_record(const float* samples, int64_t count, double level) {
  // A null pointer or a count of zero or less gives a record with the level alone. Three samples
  // give a payload of 4 + 12 = 16 bytes and a record of 25.
  const size_t n = count > 0 && samples ? static_cast<size_t>(count) : 0;
  std::string payload(4 + n * 4, '\0');
  const auto l = static_cast<float>(level);
  std::memcpy(payload.data(), &l, 4);
  if (n > 0) std::memcpy(payload.data() + 4, samples, n * 4);
  return record(kSamples, payload);
}

std::string title_record(const std::string& title) {
  return record(kTitle, title);
}

std::optional<KeptTake> read(const std::string& bytes) {
  // Bytes shorter than the mark compare unequal too, so past this line `at` never exceeds the size
  // and the unsigned subtractions below cannot wrap.
  if (bytes.compare(0, kMarkSize, kMark, kMarkSize) != 0) return std::nullopt;
  KeptTake take;
  size_t at = kMarkSize;
  while (bytes.size() - at >= 9) {
    const auto type = static_cast<unsigned char>(bytes[at]);
    const size_t len = get_u32(bytes, at + 1);
    // Subtracting on the right, where at least 9 bytes are known to remain, avoids the overflow
    // that adding a damaged, huge length to `at` could cause.
    if (len > bytes.size() - at - 9) break;  // cut short
    const char* payload = bytes.data() + at + 5;
    if (fnv1a(payload, len) != get_u32(bytes, at + 5 + len)) break;  // torn or damaged
    // A samples payload too short for its level, or not made of whole floats, ends the reading
    // like an unknown type.
    if (type == kSamples && len >= 4 && len % 4 == 0) {
      float level;
      std::memcpy(&level, payload, 4);
      const size_t n = (len - 4) / 4;
      const size_t old = take.samples.size();
      take.samples.resize(old + n);
      std::memcpy(take.samples.data() + old, payload + 4, n * 4);
      take.levels.push_back(level);
    } else if (type == kTitle) {
      take.title.assign(payload, len);
    } else {
      break;  // a record this version does not know: keep what came before it
    }
    at += 9 + len;
  }
  // A title alone is not a take.
  if (take.samples.empty()) return std::nullopt;
  return take;
}

}  // namespace jr::platform::take_journal_format
