// The take kept on the device while it is recorded, so that a kill or a power loss costs at most
// the block being written, and an unsent take (with its title) waits for the next start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jr::platform {

// What an earlier run left: the samples of every whole block, each block's microphone level
// (in order, one per block) and the last title given.
struct KeptTake {
  std::vector<float> samples;
  std::vector<double> levels;
  std::string title;
};

// Called on the app's thread. Every call returns once its data is durable; a failing device
// (disk full, no data folder) keeps what it can and never throws: the take in memory is the one
// the app uses, the journal only brings it back.
class TakeJournal {
 public:
  virtual ~TakeJournal() = default;
  // A new take starts: whatever was kept goes.
  virtual void begin() = 0;
  // One captured block of mono 44,100 Hz samples with the microphone's level for it.
  virtual void append(const float* samples, int64_t count, double level) = 0;
  // The title the take is sent under; the latest one counts.
  virtual void set_title(const std::string& title) = 0;
  // The take an earlier run kept, if it holds any samples.
  virtual std::optional<KeptTake> load() = 0;
  // The take was published or replaced: nothing is kept.
  virtual void discard() = 0;
};

// The journal's bytes, shared by every platform's twin. A file starts with an 8-byte mark; then
// records follow, each a type byte (1 samples, 2 title), a 4-byte little-endian payload length,
// the payload and a 4-byte FNV-1a sum of it. A samples payload is the level (float32) and the
// samples (float32), little-endian. Reading stops at the first record that is cut or whose sum
// does not match, so a torn last write loses that record alone.
namespace take_journal_format {
std::string header();
std::string samples_record(const float* samples, int64_t count, double level);
std::string title_record(const std::string& title);
// Everything the bytes hold up to the first damaged record; nullopt when no sample survived.
std::optional<KeptTake> read(const std::string& bytes);
}  // namespace take_journal_format

}  // namespace jr::platform
