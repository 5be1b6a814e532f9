#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace engine {

struct AnimatorController;
struct Sprite;

/// Registers every UI widget type with the ComponentRegistry under its type name ("Image",
/// "Text", "Button", …) with a settings reader, and the physics touch box ("BoxCollider2D");
/// docs/engine-ui.md lists the settings. Safe to call again.
void RegisterUiComponents();

namespace ui {

/// Resolves sprite references of templates ("Sprites/<sheet>:<name or index>"); the resource
/// loader installs it. Without one, every reference is missing.
void SetSpriteResolver(std::function<const Sprite*(std::string_view reference)> resolver);
/// The sprite for a reference, or null (no resolver, or no such sprite).
const Sprite* ResolveSprite(std::string_view reference);

/// Resolves an Animator's "controller" setting (a resource path such as "Animations/Walker");
/// the resource loader installs it.
void SetAnimatorControllerResolver(
    std::function<std::shared_ptr<AnimatorController>(std::string_view path)> resolver);
std::shared_ptr<AnimatorController> ResolveAnimatorController(std::string_view path);

}  // namespace ui
}  // namespace engine
