#pragma once

#include <cstdint>
#include <string>

namespace engine::web {

/// The browser build's side of the platform: the frame loop the page drives, the player's files
/// kept in the browser's storage (IndexedDB), and what the page's address asks for. Only the
/// browser build (Emscripten) has an implementation; the desktop build never calls these.

/// Runs the frame loop on the browser's animation frames: events, then one engine frame per display
/// frame, paused frames at a slow beat while the page is hidden. Never returns to the caller (the
/// page keeps the program alive); a quit the game asks for stops the loop after its frame.
void RunMainLoop();

/// Writes the files under the persistent folder to IndexedDB and waits until the browser has
/// committed them. For a thread other than the page's (the backend's worker): the page's thread
/// does the writing and must not be blocked meanwhile. False when the browser refused (storage
/// full, storage disabled); the files stay in memory and the next flush tries again.
bool FlushStorageAndWait();
/// Asks for a flush without waiting (the page's thread: preferences, leaving the page).
void RequestStorageFlush();
/// The folder that is kept across reloads ("/persistent"), mounted by the page before the game starts.
const char* PersistentDir();

/// A parameter of the page's address ("?backend=..."), empty when absent.
std::string PageParameter(const std::string& name);
/// The page's origin ("http://127.0.0.1:8470").
std::string PageOrigin();

/// Milliseconds since the page started loading to the first frame the game drew (0 before it).
double FirstFrameMilliseconds();

}  // namespace engine::web
