#pragma once

class PoolManager;
class ResourceManager;
class UIManager;

/// How the UI framework's managers and views reach one another. `Managers` creates the managers and
/// points these at them; a test that builds its own managers points them at those. Each accessor
/// requires its link to be set.
struct UiLinks {
    static inline PoolManager* pool = nullptr;
    static inline ResourceManager* resource = nullptr;
    static inline UIManager* ui = nullptr;

    static PoolManager& Pool();
    static ResourceManager& Resource();
    static UIManager& UI();
    static void Reset();
};
