#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class CanvasScaler;
class RectTransform;
}  // namespace engine

/// The screen-aspect adapter on a scene's camera: on screens wider than 9:16 the camera shows a
/// centred 9:16 column (the renderer paints the rest black) and the scene's canvases match the
/// screen's height.
class SetReference : public engine::Behaviour {
public:
    const char* TypeName() const override { return "SetReference"; }

    /// Adds a rectangle to the group that SetRectGroup() resizes.
    void SetRectGroup(engine::RectTransform* rect);
    /// 0.1 s later, makes "Viewport/AreaContent" of "Scene_Game" under the canvas "Scene" as tall
    /// as that canvas, and every rectangle of the group as tall too; nothing for an empty group.
    void SetRectGroup();

    /// Screen sizes scaled to the reference: width' = 1920 / height x width, height' = 1080 / width
    /// x height (taken when the component wakes).
    float referenceWidth() const { return width_; }
    float referenceHeight() const { return height_; }

    std::vector<engine::Weak<engine::RectTransform>> rectGroup;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine ResizeLater();
    void Resize();

    float width_ = 0, height_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::vector<engine::Weak<engine::CanvasScaler>> scalers_;
};

/// Template settings: "rectGroup": ["path/from/root", …].
void ReadSetReference(SetReference& c, const nlohmann::json& settings, engine::TemplateContext& ctx);
