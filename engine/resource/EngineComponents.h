#pragma once

namespace engine {

/// Registers every engine component type with the ComponentRegistry, so templates can name them
/// ("Image", "Text", "Button", "Canvas", …). Safe to call again.
void RegisterEngineComponents();

}  // namespace engine
