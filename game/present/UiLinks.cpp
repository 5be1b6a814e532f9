/*
 * Hands out the linked managers, which must be set before use; the asserts check this only in
 * builds without NDEBUG.
 */
#include "game/present/UiLinks.h"

#include <cassert>

PoolManager& UiLinks::Pool() {
    assert(pool && "UiLinks::pool is not set: Managers (or the test) must create the PoolManager");
    return *pool;
}

ResourceManager& UiLinks::Resource() {
    assert(resource &&
           "UiLinks::resource is not set: Managers (or the test) must create the ResourceManager");
    return *resource;
}

UIManager& UiLinks::UI() {
    assert(ui && "UiLinks::ui is not set: Managers (or the test) must create the UIManager");
    return *ui;
}

// Clears the links only; the managers themselves are not destroyed.
void UiLinks::Reset() {
    pool = nullptr;
    resource = nullptr;
    ui = nullptr;
}
