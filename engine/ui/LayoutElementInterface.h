#pragma once

namespace engine {

/// Size wishes of a component for layout groups and content size fitters. A value below 0 means
/// "no wish" (the component does not take part along that axis).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    /// When several components of one object have wishes, the highest priority wins.
    virtual int layoutPriority() const { return 0; }
};

}  // namespace engine
