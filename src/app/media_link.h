#pragma once
// The desktop's media controls tied to the player: its state as they show it, and their
// calls carried out as the matching presses.
#include <string>

#include "app/player_commands.h"
#include "platform/media_session.h"

namespace app {

// `artUrl` is shown with every track ("" for none).
platform::MediaState mediaState(const PlayerState& s, const std::string& artUrl);
// Who wrote the tune of the track with this title (the arrangements' notes), else "Traditional".
std::string composerOf(const std::string& title);
// A file URI for an absolute path, percent-encoded.
std::string fileUri(const std::string& absolutePath);
platform::MediaCalls mediaCalls();

}  // namespace app
