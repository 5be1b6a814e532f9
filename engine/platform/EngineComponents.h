#pragma once

namespace engine {

/// Registers every engine component type with the ComponentRegistry, so templates can name them
/// ("Image", "Text", "Button", "Canvas", …), and points the UI's sprite and animator-controller
/// resolvers at Resources. Safe to call again.
void RegisterEngineComponents();

}  // namespace engine
