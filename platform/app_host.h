// The app's engine, assembled once in the same order on every platform (sim, desktop, web): the
// stage from the layout, scheduler, tweens, mixer, stores, media cache, the Platform handed to
// the controller, the pointer rules with the stand-ins' overlays, the controller and the script.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/config.h"
#include "platform/input/input.h"
#include "platform/input/pointer_rules.h"
#include "platform/media_cache.h"
#include "platform/platform.h"
#include "platform/scheduler.h"
#include "platform/script_runner.h"
#include "platform/stage.h"
#include "platform/store.h"
#include "platform/tweens.h"

namespace jr::platform {

// What a platform brings: its devices, made on the host's scheduler and stage (so after
// load_layout). The host keeps references; the platform keeps the devices alive until the
// host's controller has ended (end_controller).
struct DeviceBundle {
  DeviceBundle(StreamOpener& streams_, HttpClient& http_, Microphone& mic_, Device& device_,
               StoreBackend& store_backend_, FacebookSdk& facebook_, AdSdk& ads_)
      : streams(streams_),
        http(http_),
        mic(mic_),
        device(device_),
        store_backend(store_backend_),
        facebook(facebook_),
        ads(ads_) {}
  StreamOpener& streams;
  HttpClient& http;
  Microphone& mic;
  Device& device;
  StoreBackend& store_backend;
  FacebookSdk& facebook;
  AdSdk& ads;
  TakeJournal* takes = nullptr;      // null: the take lives in memory only
  BlobStore* media_blobs = nullptr;  // null: no media cache
  Worker* work = nullptr;            // null: the app works on its own thread
  // Stand-ins' dialogs and adverts: above every control, taking every touch while open.
  std::vector<Overlay*> overlays;
};

class AppHost {
 public:
  // The scheduler ticks frames every frame_period_ms; the configuration may be set later
  // through config(), before open().
  explicit AppHost(Config config = {}, double frame_period_ms = 1000.0 / 60.0);
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  // The first step: the stage (and its tweens) from a layout file or text; false with
  // error = "cannot load the layout ...: why" when it cannot be read.
  bool load_layout_file(const std::string& path, std::string* error);
  bool load_layout_json(const std::string& text, std::string* error);
  // Or a stage made already (a copy of one loaded once).
  void use_stage(std::unique_ptr<Stage> stage);

  // The second step, once the devices are open: stores, media cache, the Platform, the pointer
  // rules and the controller from make_controller (none given: an idle handler, for platform
  // tests that drive the stage alone). False with error when the controller cannot start (the
  // factory throws or makes none): then the host runs nothing of the app.
  bool open(const DeviceBundle& devices, const std::string& assets_dir,
            const ControllerFactory& make_controller, std::string* error);

  // The optional third step: the script's steps (dir: where its files are looked for); false
  // with error = "line N: why" on a bad line.
  bool load_script(const std::string& text, const std::string& dir, std::string* error);

  // The controller goes first (it holds channels, timers and requests of the devices): each
  // platform calls this at the start of its destructor, before its devices go.
  void end_controller();

  // A new media cache on the same blob store (a simulated restart brought other blobs).
  void reopen_media();

  // The engine at one moment (clock, tweens, mixer counts, stage, stores, media cache, pointer
  // rules), copied, so that a harness can start the app once and set it back before each input.
  // save throws std::logic_error while a sound plays; restore gives the moment back whatever ran
  // since (the platform's devices and the controller are restored by their owners).
  struct Saved {
    Scheduler scheduler;
    Tweens::Saved tweens;
    Mixer::Saved mixer;
    std::unique_ptr<Stage> stage;
    Stores::Saved stores;
    std::unique_ptr<MediaCache> media;
    PointerRules::Saved pointer;
  };
  Saved save() const;
  void restore(const Saved& saved);

  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }
  Mixer& mixer() { return mixer_; }
  // Mutable so a test can switch build settings before the app is built; the Platform reads it.
  Config& config() { return config_; }
  const Config& config() const { return config_; }
  bool has_stage() const { return stage_ != nullptr; }
  Stage& stage() { return *stage_; }
  Tweens& tweens() { return *tweens_; }
  Stores& stores() { return *stores_; }
  MediaCache* media() { return media_.get(); }
  Platform& platform() { return *platform_; }
  PointerRules& pointer() { return *pointer_; }
  // Where the app's events go: the controller, else the idle handler.
  InputHandler& handler() { return controller_ ? *controller_ : idle_; }
  InputHandler* controller() { return controller_.get(); }
  ScriptRunner* script() { return script_.get(); }

 private:
  Config config_;
  Scheduler scheduler_;
  Mixer mixer_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Stores> stores_;
  BlobStore* media_blobs_ = nullptr;
  std::unique_ptr<MediaCache> media_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<PointerRules> pointer_;
  IdleHandler idle_;
  std::unique_ptr<InputHandler> controller_;
  std::unique_ptr<ScriptRunner> script_;
};

}  // namespace jr::platform
