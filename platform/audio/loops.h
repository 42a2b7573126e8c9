// The four background loops that ship with the app (backgr1 .. backgr4): MP3 files under the
// assets folder, each decoded while it plays, from its first play on.
#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/mp3_decoder.h"

namespace jr::platform {

inline constexpr int kLoopCount = 4;

// Path of loop n (1..4) under the assets folder: "loops/backgrN.mp3".
std::filesystem::path loop_path(const std::filesystem::path& assets_dir, int n);

// Reads and decodes loop n (1..4). A loop number outside 1..4, a missing or unreadable file and
// a file that does not decode give an error text and no sound.
DecodeResult load_loop(int n, const std::filesystem::path& assets_dir);
// The same, opened for decoding while it plays (platform/audio/mp3_stream.h): a few seconds
// around the play head are decoded, by the reads themselves.
DecodeResult open_loop(int n, const std::filesystem::path& assets_dir);

// Loop n as a sound opened when first used (see DecodedSound's deferred form) by open_loop:
// nothing is read now but the file's size. Null when there is no loop n or no readable file; a file
// that does not decode plays as silence, with its error on stderr; an empty file is one still
// on its way: silent, and decoded at the first use after its bytes are there.
std::shared_ptr<const DecodedSound> deferred_loop(int n, const std::filesystem::path& assets_dir);

}  // namespace jr::platform
