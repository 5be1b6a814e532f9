#pragma once

#include "game/present/UI_Base.h"

/// A short-lived view under the "Effect" root; it removes itself.
class UI_Effect : public UI_Base {
public:
    void Init() override {}
};
