/*
 * Counts the objects of the parsed tree once at construction, and gives each copy its own builder,
 * finished before the copy is returned.
 */
#include "engine/resource/Template.h"

#include "engine/resource/TemplateBuilder.h"

namespace engine {

Template::Template(std::string path, TemplateNode root) : path_(std::move(path)), root_(std::move(root)) {
    objectCount_ = root_.CountObjects();
}

GameObject* Template::Instantiate(RectTransform* parent) const {
    TemplateBuilder builder(path_);
    GameObject* copy = builder.Build(root_, parent);
    builder.Finish();
    return copy;
}

}  // namespace engine
