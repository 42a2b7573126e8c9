// The microphone: permission, gain, silence level, and blocks of mono float samples at
// 44,100 Hz with an activity level 0-100 per block, delivered on the app thread.
#pragma once

#include <functional>

namespace jr::platform {

enum class MicPermission { Unknown, Granted, Denied };

class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual bool available() const = 0;
  virtual MicPermission permission() const = 0;
  // Asks the user (or the system) once; on_result runs later on the app thread.
  virtual void request_permission(std::function<void(bool granted)> on_result) = 0;
  virtual void set_gain(double gain_0_100) = 0;
  // Levels below silence_level (0-100) count as silence; timeout_ms before the mic reports it.
  virtual void set_silence_level(double level, int timeout_ms) = 0;
  virtual void set_loopback(bool to_speaker) = 0;  // route the voice to the loudspeaker
  // Starts capture; on_block gets each block of samples. Calling start while running replaces
  // the handler.
  virtual void start(std::function<void(const float* samples, int count)> on_block) = 0;
  virtual void stop() = 0;
  virtual bool capturing() const = 0;
  // Loudness of the latest block, 0-100 (each platform documents its measure); -1 before any.
  virtual double activity_level() const = 0;
};

}  // namespace jr::platform
