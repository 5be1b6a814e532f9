#pragma once

#include <string>

#include "game/state/Define.h"

/// What the executable does around the game's own start-up: signing in for the player when asked
/// (--sign-in, and before a --scene picture), stepping frames for a headless picture, and letting
/// the saves made while quitting reach the backend before the process ends.
class StartupDriver {
public:
    /// Taps the sign-in button as soon as the sign-in popup shows it, through the input a player's
    /// touch takes.
    void SignInWhenAsked();
    /// Runs the game headless and writes a picture of `scene` to `path`. For the loading scene the
    /// picture is taken after `frames` frames; for another scene the start-up road runs first (sign
    /// in, load everything), then the scene is shown and `frames` more frames run. False (after
    /// saying why) when the road stops or the picture cannot be written.
    bool Screenshot(Define::Scene scene, bool signIn, int frames, const std::string& path);
    /// Steps frames until no web request or backend call is outstanding (at most a few seconds), so
    /// a save made on quit is written.
    void FinishPendingWork();
};
