/*
 * Stores a changed wish or flag, then marks the layout for rebuild. Without a transform the value
 * is still kept, but nothing is marked.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

void LayoutElement::SetIgnoreLayout(bool v) {
    ignoreLayout_ = v;
    MarkDirty();
}

void LayoutElement::SetLayoutPriority(int p) {
    layoutPriority_ = p;
    MarkDirty();
}

void LayoutElement::Set(float& field, float v) {
    field = v;
    MarkDirty();
}

void LayoutElement::MarkDirty() {
    if (transform()) {
        LayoutRebuilder::MarkLayoutForRebuild(transform());
    }
}

}  // namespace engine
