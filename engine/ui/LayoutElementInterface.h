#pragma once

namespace engine {

/// Size wishes of a component for layout groups and content size fitters. A value below 0 means
/// "no wish" (the component does not take part along that axis).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    /// Called children first before the sizes are read (layout groups total their children here).
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    /// When several components of one object have wishes, the highest priority wins.
    virtual int layoutPriority() const { return 0; }
};

/// Something that sets rectangles during a layout rebuild: a layout group (its children) or a
/// content size fitter (its own object). Called parents first, horizontal pass before vertical.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    /// Self controllers (fitters) run before the other controllers of the same object.
    virtual bool controlsSelf() const { return false; }
    /// Layout groups: a parent chain of them is rebuilt as one.
    virtual bool isLayoutGroup() const { return false; }
};

}  // namespace engine
