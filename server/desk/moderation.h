// What a moderator may do to a joke, shared by `joke-server moderate` and the desk: which
// actions each state allows (a pure table) and applying one to the storage and the media.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/media/media_store.h"
#include "server/storage/storage.h"

namespace jr::server {

enum class ModerationAction { approve, reject, hide, restore };

std::optional<ModerationAction> moderation_action(const std::string& name);
const char* action_name(ModerationAction a);
// approve and reject: a held upload or a hidden joke; hide: a published one; restore: a hidden one.
bool action_allowed(JokeStatus status, ModerationAction a);

enum class ModerationResult { done, no_such_joke, not_allowed, failed };
// Approve and restore publish the file and the joke (immune to report-hiding from then on);
// reject removes the audio; hide holds it out of reach.
ModerationResult moderate_joke(Storage& storage, MediaStore& media, int64_t id, ModerationAction a);

}  // namespace jr::server
