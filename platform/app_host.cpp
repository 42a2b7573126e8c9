// The app's engine assembled in one order for every platform, and the failures that stop it
// (a layout that cannot be read, a controller that cannot start) reported as errors.
#include "platform/app_host.h"

#include <exception>
#include <stdexcept>

namespace jr::platform {

AppHost::AppHost(Config config, double frame_period_ms)
    : config_(std::move(config)), scheduler_(frame_period_ms) {}

// Pointer rules go back to the idle handler and the controller is freed while the other members
// still exist. After an earlier end_controller() this does nothing more.
AppHost::~AppHost() {
  end_controller();
}

// Must come before open(): the Platform and the pointer rules are built on *stage_ and *tweens_,
// and a stage swapped in later would leave them on the old objects. The tweens are remade because
// they are tied to one stage.
void AppHost::use_stage(std::unique_ptr<Stage> stage) {
  stage_ = std::move(stage);
  tweens_ = std::make_unique<Tweens>(scheduler_, *stage_);
}

bool AppHost::load_layout_file(const std::string& path, std::string* error) {
  // The layout is parsed before use_stage() runs, so a parse that throws leaves the earlier stage
  // and tweens in place.
  try {
    use_stage(Stage::from_layout_file(path));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = "cannot load the layout " + path + ": " + e.what();
    return false;
  }
}

bool AppHost::load_layout_json(const std::string& text, std::string* error) {
  try {
    use_stage(Stage::from_layout_json(text));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot load the layout: ") + e.what();
    return false;
  }
}

bool AppHost::open(const DeviceBundle& d, const std::string& assets_dir,
                   const ControllerFactory& make_controller, std::string* error) {
  if (!stage_) {
    if (error) *error = "the app has no layout";
    return false;
  }
  // Stores and media cache come before the Platform, whose initialiser takes *stores_ and
  // media_.get().
  stores_ = std::make_unique<Stores>(d.store_backend);
  media_blobs_ = d.media_blobs;
  reopen_media();
  platform_ = std::unique_ptr<Platform>(new Platform{
      *stage_, scheduler_, *tweens_, mixer_, d.streams, d.http, d.mic, d.device, *stores_,
      d.facebook, d.ads, config_, assets_dir, d.takes, media_.get(), d.work});
  pointer_ = std::make_unique<PointerRules>(*stage_, &idle_);
  for (Overlay* o : d.overlays) pointer_->add_overlay(o);
  if (!make_controller) return true;
  try {
    controller_ = make_controller(*platform_);
    // A factory that returns null joins the path of one that throws, so both give the same error
    // text. set_handler() is reached only on success, so after a failure the pointer rules still
    // have idle_.
    if (!controller_) throw std::runtime_error("no controller was made");
  } catch (const std::exception& e) {
    controller_.reset();
    if (error) *error = std::string("the app cannot start on this layout: ") + e.what();
    return false;
  }
  pointer_->set_handler(controller_.get());
  return true;
}

bool AppHost::load_script(const std::string& text, const std::string& dir, std::string* error) {
  // A script that does not parse leaves the earlier runner in place.
  auto steps = parse_script(text, error);
  if (!steps) return false;
  script_ = std::make_unique<ScriptRunner>(std::move(*steps), dir);
  return true;
}

void AppHost::end_controller() {
  // The handler is switched before the controller is freed, so the pointer rules hold no dangling
  // pointer. pointer_ is null when open() has not got that far.
  if (pointer_) pointer_->set_handler(&idle_);
  controller_.reset();
}

void AppHost::reopen_media() {
  media_ = media_blobs_ ? std::make_unique<MediaCache>(*media_blobs_, config_.media_cache_bytes)
                        : nullptr;
  // The Platform holds a bare pointer to the cache, and the assignment above has just freed the
  // old one. On the first open() there is no Platform yet; it gets the pointer when it is made.
  if (platform_) platform_->media = media_.get();
}

namespace {

// The stage back to a saved one in place. When the same controls stand in the same order (what
// most inputs leave), each takes its saved values over (no control made or freed); otherwise
// the stage becomes a copy of the saved one.
void restore_stage(Stage& stage, const Stage& saved) {
  // Names are compared position by position: a, b against a, c differ at index 1, so the whole
  // stage is replaced. Either way the Stage object keeps its address, which the tweens and pointer
  // rules rely on.
  bool same = stage.size() == saved.size();
  for (size_t i = 0; same && i < saved.size(); ++i) same = stage.at(i).name == saved.at(i).name;
  if (!same) {
    stage = std::move(*saved.copy());
    return;
  }
  if (stage.language() != saved.language()) stage.set_language(saved.language());
  for (size_t i = 0; i < saved.size(); ++i) stage.at(i) = saved.at(i);
  stage.set_focus_ring(saved.focus_ring());
}

}  // namespace

AppHost::Saved AppHost::save() const {
  if (!stage_ || !stores_ || !pointer_) throw std::logic_error("the host is not open");
  return {scheduler_,      tweens_->save(),
          mixer_.save(),   stage_->copy(),
          stores_->save(), media_ ? std::make_unique<MediaCache>(*media_) : nullptr,
          pointer_->save()};
}

void AppHost::restore(const Saved& saved) {
  if (!stage_ || !stores_ || !pointer_) throw std::logic_error("the host is not open");
  scheduler_ = saved.scheduler;
  tweens_->restore(saved.tweens);
  mixer_.restore(saved.mixer);
  restore_stage(*stage_, *saved.stage);
  stores_->restore(saved.stores);
  if (saved.media) {
    // A fresh copy, so the saved moment can be restored again, and the Platform is pointed at it
    // because the old cache is gone.
    media_ = std::make_unique<MediaCache>(*saved.media);
    platform_->media = media_.get();
  }
  pointer_->restore(saved.pointer);
}

}  // namespace jr::platform
