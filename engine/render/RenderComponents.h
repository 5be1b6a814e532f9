#pragma once

namespace engine {

/// Registers the render and audio component types for templates and scenes:
///   "Camera": "rect": [x, y, width, height] (fractions of the window, y from the bottom),
///             "backgroundColor": "#RRGGBB"
///   "AudioSource": "clip": "Sounds/…", "loop", "volume", "pitch"
/// Safe to call again.
void RegisterRenderComponents();

}  // namespace engine
