#pragma once

#include "game/present/UI_Base.h"

/// A view under the "Tutorial" root.
class UI_Tutorial : public UI_Base {
public:
    void Init() override {}
};
