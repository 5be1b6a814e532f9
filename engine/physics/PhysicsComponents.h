#pragma once

namespace engine {

/// Registers "BoxCollider2D" with the ComponentRegistry (settings in docs/engine-ui.md). Safe to
/// call again.
void RegisterPhysicsComponents();

}  // namespace engine
