// The whole desktop app in one object: SDL window and renderer, every real device, the stage,
// the controller made by the factory it is given, and the main loop's turn. main() parses
// options into it; tests and benchmarks build it in-process.
#pragma once

#include <SDL.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_host.h"
#include "platform/audio/mixer.h"
#include "platform/config.h"
#include "platform/desktop/audio_out.h"
#include "platform/desktop/blob_store.h"
#include "platform/desktop/device.h"
#include "platform/desktop/http_client.h"
#include "platform/desktop/input.h"
#include "platform/desktop/microphone.h"
#include "platform/desktop/renderer.h"
#include "platform/desktop/secret_store.h"
#include "platform/desktop/store_backend.h"
#include "platform/desktop/stream_opener.h"
#include "platform/desktop/take_journal.h"
#include "platform/input/pointer_rules.h"
#include "platform/platform.h"
#include "platform/redraw_gate.h"
#include "platform/scheduler.h"
#include "platform/script_runner.h"
#include "platform/stage.h"
#include "platform/standin/ad_standin.h"
#include "platform/standin/facebook_standin.h"
#include "platform/store.h"
#include "platform/tweens.h"

namespace jr::platform::desktop {

struct Options {
  std::string config_path;  // empty: $JOKERADIO_CONFIG, else <assets>/config.json
  std::string assets_dir;   // empty: $JOKERADIO_ASSETS, else the source tree's assets/
  std::string data_dir;     // empty: default_data_dir()
  bool headless = false;    // SDL offscreen video, dummy audio (unless set in the environment)
  std::string script_path;
  std::string screenshot_path;  // written when the app ends
  std::string link;             // the invoke argument of the launch
  double window_scale = 2;
  double headless_run_ms = 6000;  // a headless run without a script ends after this long
  bool record_links = false;      // links are printed, not opened
  bool software_renderer = false;
  bool launch_invoke = true;            // send the launch's invoke event (tests may hold it back)
  bool exit_after_first_frame = false;  // benchmarks: end once the first frame is presented
  // The app's clock is simulated: each turn it jumps to the next timer, frame or script wait
  // (holding still while a request is in flight), sound and the microphone follow it, and only
  // the first frame and screenshots are drawn.
  bool virtual_time = false;
  bool help = false;  // --help or -h: print kUsage and end (the other options are not read)
};

// Parses the command line; nullopt with error on a bad one.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error);
extern const char* const kUsage;

class DesktopApp : private ScriptHost, private SdlInput::Mapper {
 public:
  // Without a factory the app runs on an idle input handler (tests of the platform alone).
  explicit DesktopApp(Options options, ControllerFactory make_controller = {});
  ~DesktopApp() override;
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Opens everything; false (with a line on stderr) when the app cannot start: no window, a
  // layout that cannot be read, a controller that cannot start, a bad script.
  bool start();
  // One turn of the main loop: events, network, clock, sound, script, then a frame when what
  // the stage shows has changed, then a sleep until the next input, timer, frame wanted by a
  // tween or the player, sound block or network news, or until wake_by_ms on the app's clock
  // (tests and benchmarks that watch the clock). False once the app should end.
  bool turn(double wake_by_ms = std::numeric_limits<double>::infinity());
  // Runs turns until the end; returns the exit status (1 when a script expectation failed).
  int run();

  double now_ms() const;  // the app's clock: ms since start()
  bool first_frame_presented() const { return frames_presented_ > 0; }
  int frames_presented() const { return frames_presented_; }
  // The longest turn so far without its sleep (what the interface thread was busy for), in ms
  // of the steady clock; benchmarks reset it before what they measure.
  double longest_turn_ms() const { return longest_turn_ms_; }
  void reset_longest_turn() { longest_turn_ms_ = 0; }
  double first_frame_ms() const { return first_frame_ms_; }
  void draw_frame();  // draws the stage now (not presented)
  bool save_screenshot(const std::string& path);
  int script_failures() const;

  Stage& stage_ref() { return host_->stage(); }
  Renderer& renderer() { return *renderer_; }
  PointerRules& pointer() override { return host_->pointer(); }
  Scheduler& scheduler() { return host_->scheduler(); }
  Mixer& mixer() { return host_->mixer(); }
  DesktopAudioOut& audio() { return *audio_; }
  DesktopMicrophone& microphone() { return *mic_; }
  DesktopHttpClient& http() { return *http_; }
  StandInAdSdk& ads() { return *ads_; }
  StandInFacebookSdk& facebook() { return *facebook_; }
  DesktopDevice& device() { return device_; }
  Platform& platform() { return host_->platform(); }
  const Config& config() const { return host_->config(); }
  bool has_controller() const { return host_ && host_->controller() != nullptr; }
  InputHandler* controller() { return host_->controller(); }  // benchmarks reach the app here
  void request_quit() { quit_ = true; }

 private:
  // ScriptHost
  Stage& stage() override { return host_->stage(); }
  bool feed_mic(const std::string& wav_path, std::string* error) override;
  void invoke(const std::vector<std::string>& args) override;
  void deactivate() override;
  bool screenshot(const std::string& png_path) override { return save_screenshot(png_path); }
  void ad_fail_next(int code) override { ads_->fail_next_load(code); }
  std::vector<std::string> opened_links() override { return device_.opened_links(); }
  std::optional<std::string> persisted(const std::string& store, const std::string& key) override;
  bool write_file(const std::string& path, const std::string& text) override;
  double next_wake_ms() const;  // on the app's clock
  void sleep_until_next_event(double wake_by_ms);
  // How often the loop looks at input while it waits on something outside SDL's queue.
  static constexpr double kPollMs = 10;
  static constexpr int kHeadlessSliceMs = 250;
  // Mapper
  double stage_x(double wx) const override { return renderer_->viewport().to_stage_x(wx); }
  double stage_y(double wy) const override { return renderer_->viewport().to_stage_y(wy); }

  Options opt_;
  ControllerFactory make_controller_;
  std::unique_ptr<AppHost> host_;  // first: its stage and scheduler outlive the devices
  std::string assets_dir_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  bool vsync_ = false;
  bool waits_on_events_ = false;  // the video driver can block until an event arrives
  uint64_t start_ticks_ = 0;
  double virtual_now_ = 0;
  std::unique_ptr<SqliteStoreBackend> store_backend_;
  std::unique_ptr<DesktopTakeJournal> takes_;
  std::unique_ptr<DirBlobStore> media_blobs_;
  std::unique_ptr<DesktopHttpClient> http_;
  std::unique_ptr<DesktopStreamOpener> streams_;
  std::unique_ptr<DesktopAudioOut> audio_;
  std::unique_ptr<DesktopMicrophone> mic_;
  DesktopDevice device_;
  std::unique_ptr<SecretStore> secrets_;  // before facebook_, which keeps its token there
  std::unique_ptr<StandInFacebookSdk> facebook_;
  std::unique_ptr<StandInAdSdk> ads_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<Renderer> renderer_;
  ScriptRunner* script_ = nullptr;  // the host's, when a script was given
  bool quit_ = false;
  bool script_ended_ = false;
  int frames_presented_ = 0;
  RedrawGate redraw_;
  double longest_turn_ms_ = 0;
  std::unique_ptr<ThreadWorker> worker_;  // the take's compression
  Uint32 wake_event_ = 0;                 // pushed when a worker's job ends
  double first_frame_ms_ = -1;
};

}  // namespace jr::platform::desktop
