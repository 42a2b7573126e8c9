// Moderation actions on a joke (see moderation.h).
#include "server/desk/moderation.h"

#include "server/base/editions.h"

namespace jr::server {

// Turns an action word into a change of a joke's status and audio. The word is parsed here,
// checked against the joke's present status, then applied to storage and media, which must agree
// on whether the joke can be heard.
std::optional<ModerationAction> moderation_action(const std::string& name) {
  for (ModerationAction a :
       {ModerationAction::approve, ModerationAction::reject, ModerationAction::hide, ModerationAction::restore})
    if (name == action_name(a)) return a;
  return std::nullopt;
}

// Parsing compares against these words, so changing one changes what forms and commands must send.
const char* action_name(ModerationAction a) {
  switch (a) {
    case ModerationAction::approve:
      return "approve";
    case ModerationAction::reject:
      return "reject";
    case ModerationAction::hide:
      return "hide";
    case ModerationAction::restore:
      return "restore";
  }
  return "approve";
}

bool action_allowed(JokeStatus status, ModerationAction a) {
  switch (a) {
    case ModerationAction::approve:
    case ModerationAction::reject:
      return status == JokeStatus::pending || status == JokeStatus::hidden;
    case ModerationAction::hide:
      return status == JokeStatus::published;
    case ModerationAction::restore:
      return status == JokeStatus::hidden;
  }
  return false;
}

ModerationResult moderate_joke(Storage& storage, MediaStore& media, int64_t id, ModerationAction a) {
  auto joke = storage.joke(id);
  const Edition* e = joke ? find_edition(joke->edition) : nullptr;
  // A joke whose edition is unknown has no media path, so it is reported as missing too.
  if (!joke || !e) return ModerationResult::no_such_joke;
  if (!action_allowed(joke->status, a)) return ModerationResult::not_allowed;
  bool ok = false;
  switch (a) {
    case ModerationAction::approve:
    case ModerationAction::restore:
      // The file goes first: if publishing it fails, the joke is not approved and listeners are
      // not offered missing audio.
      ok = media.publish(e->path, id) && storage.approve(id);
      break;
    case ModerationAction::reject:
      ok = storage.set_status(id, JokeStatus::rejected);
      // Audio is removed only once the rejection is stored; a failed write leaves it in place.
      if (ok) media.remove(e->path, id);
      break;
    case ModerationAction::hide:
      // The status changes first, and the file is held only if that succeeded.
      ok = storage.set_status(id, JokeStatus::hidden) && media.hold(e->path, id);
      break;
  }
  return ok ? ModerationResult::done : ModerationResult::failed;
}

}  // namespace jr::server
