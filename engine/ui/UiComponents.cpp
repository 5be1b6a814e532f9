/*
 * Fills UI components from the JSON settings of a template and registers each type with the
 * ComponentRegistry together with the reader function that does so. A reader wraps its JSON in a
 * Settings object, which looks up one key at a time, checks the value's type and passes the
 * converted value to a setter. Readers of related types share base readers, so common keys are
 * handled in one place. Plain values are applied at once, while links to other objects are queued
 * on the TemplateContext because their targets may not exist yet. Sprites and animator controllers
 * are found through two process-wide resolver functions, which have to be installed before any
 * template that names such assets is read.
 */
#include "engine/ui/UiComponents.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

namespace ui {

namespace {

// Holds the one sprite resolver as a function-local static, built on first use, so it can be
// installed or called during start-up regardless of the order in which globals are initialised.
// The reference it returns lets the setter and the lookup below work on the same object, which is
// empty until one is installed.
std::function<const Sprite*(std::string_view)>& spriteResolver() {
    static std::function<const Sprite*(std::string_view)> fn;
    return fn;
}

// Same arrangement as spriteResolver, for animator controllers.
std::function<std::shared_ptr<AnimatorController>(std::string_view)>& controllerResolver() {
    static std::function<std::shared_ptr<AnimatorController>(std::string_view)> fn;
    return fn;
}

}  // namespace

// Replaces any earlier resolver; passing an empty function removes it, after which lookups give
// null again.
void SetSpriteResolver(std::function<const Sprite*(std::string_view)> resolver) {
    spriteResolver() = std::move(resolver);
}

const Sprite* ResolveSprite(std::string_view reference) {
    // The test for an installed resolver has to come first, since calling an empty std::function
    // throws std::bad_function_call.
    return spriteResolver() ? spriteResolver()(reference) : nullptr;
}

void SetAnimatorControllerResolver(
    std::function<std::shared_ptr<AnimatorController>(std::string_view)> resolver) {
    controllerResolver() = std::move(resolver);
}

// Returns null both when no resolver is installed and when the resolver itself gives null, so
// callers can't tell the two cases apart.
std::shared_ptr<AnimatorController> ResolveAnimatorController(std::string_view path) {
    return controllerResolver() ? controllerResolver()(path) : nullptr;
}

}  // namespace ui

namespace {

using nlohmann::json;

/// Typed access to one component's settings. A setting of the wrong type throws (the template
/// loader reports it with the template and object); a reference that does not resolve is logged
/// and left unset.
class Settings {
public:
    // Null JSON is accepted and means "no settings", so a component can be listed without an
    // object. Any other non-object, such as a list or a number, throws before a single setting is
    // applied.
    Settings(const json& j, const char* type, TemplateContext& ctx) : j_(j), type_(type), ctx_(ctx) {
        if (!j_.is_object() && !j_.is_null()) {
            throw std::runtime_error(std::string(type_) + ": settings must be an object");
        }
    }

    // Returns null when the key is absent, which the typed readers take as "leave the component as
    // it is". A key that is present with the value null still yields a pointer, so most readers
    // then reject it as the wrong type; SpriteRef is the exception. Keys that are not asked for
    // raise no error here.
    const json* Find(const char* key) const {
        // The constructor lets null JSON through, and this check turns every lookup on it into
        // "absent".
        if (!j_.is_object()) {
            return nullptr;
        }
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    // Builds messages such as "Slider.minValue: expected a number". Being noreturn, it lets
    // ToVector, ToColor and Padding end with a call to it instead of a return value. Settings
    // applied before the throw are not rolled back.
    [[noreturn]] void Fail(const char* key, const std::string& what) const {
        throw std::runtime_error(std::string(type_) + "." + key + ": " + what);
    }

    // Like the other typed readers except Ref, this one runs the setter before returning, and only
    // if the key is present. That is why callers can pass lambdas that capture locals by
    // reference.
    template <class Fn>
    void Bool(const char* key, Fn&& set) const {
        if (const json* v = Find(key)) {
            if (!v->is_boolean()) {
                Fail(key, "expected true or false");
            }
            set(v->get<bool>());
        }
    }

    // Whole numbers are accepted too, so 1 and 1.0 both give 1.0f.
    template <class Fn>
    void Float(const char* key, Fn&& set) const {
        if (const json* v = Find(key)) {
            if (!v->is_number()) {
                Fail(key, "expected a number");
            }
            set(v->get<float>());
        }
    }

    // A number written with a fraction is refused even when its value is whole: 3 passes, but 3.0
    // is parsed as floating point and fails.
    template <class Fn>
    void Int(const char* key, Fn&& set) const {
        if (const json* v = Find(key)) {
            if (!v->is_number_integer()) {
                Fail(key, "expected a whole number");
            }
            set(v->get<int>());
        }
    }

    template <class Fn>
    void String(const char* key, Fn&& set) const {
        if (const json* v = Find(key)) {
            if (!v->is_string()) {
                Fail(key, "expected text");
            }
            set(v->get<std::string>());
        }
    }

    // Accepts [x, y] or {"x": …, "y": …}; both [4, 2] and {"x": 4, "y": 2} give {4, 2}. An array
    // must have exactly two entries, while an object may carry further keys, which are ignored.
    Vector2 ToVector(const char* key, const json& v) const {
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            return {v[0].get<float>(), v[1].get<float>()};
        }
        // The contains checks must stay ahead of the indexing: on a const json, operator[] with a
        // missing key is undefined behaviour, and the && chain stops before reaching it.
        if (v.is_object() && v.contains("x") && v.contains("y") && v["x"].is_number() && v["y"].is_number()) {
            return {v["x"].get<float>(), v["y"].get<float>()};
        }
        Fail(key, "expected [x, y]");
    }

    template <class Fn>
    void Vector(const char* key, Fn&& set) const {
        if (const json* v = Find(key)) {
            set(ToVector(key, *v));
        }
    }

    // Takes an HTML-style string or a list of three or four numeric channels. Any other shape,
    // including a list of another length, ends in the Fail at the bottom.
    Color ToColor(const char* key, const json& v) const {
        Color c;
        if (v.is_string()) {
            if (!ParseHtmlColor(v.get<std::string>(), c)) {
                Fail(key, "\"" + v.get<std::string>() + "\" is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
            }
            return c;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            // Starting from ones makes alpha opaque when only three channels are given: [1, 0.5,
            // 0] becomes {1, 0.5, 0, 1}.
            float ch[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) {
                    Fail(key, "colour channels must be numbers from 0 to 1");
                }
                ch[i] = v[i].get<float>();
            }
            return {ch[0], ch[1], ch[2], ch[3]};
        }
        Fail(key, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
    }

    template <class Fn>
    void ColorValue(const char* key, Fn&& set) const {
        if (const json* v = Find(key)) {
            set(ToColor(key, *v));
        }
    }

    /// An enumeration by name ("Sliced") or by number (its position in `names`).
    template <class E, class Fn>
    void Enum(const char* key, std::initializer_list<const char*> names, Fn&& set) const {
        // The position in the name list is cast straight to E, so the list must follow the
        // enumerators' numeric order, starting at 0 with no gaps. With {"Simple", "Sliced",
        // "Tiled", "Filled"}, both "Tiled" and 2 select the enumerator whose value is 2.
        // Reordering either side alone would silently change what templates mean.
        const json* v = Find(key);
        if (!v) {
            return;
        }
        // Stays -1 for an unknown name or for a value that is neither text nor a whole number, so
        // the single range check below catches those cases along with numbers that are out of
        // range.
        int index = -1;
        if (v->is_number_integer()) {
            index = v->get<int>();
        } else if (v->is_string()) {
            std::string s = v->get<std::string>();
            int i = 0;
            for (const char* n : names) {
                // The comparison is exact, including upper and lower case.
                if (s == n) {
                    index = i;
                }
                ++i;
            }
        }
        if (index < 0 || index >= static_cast<int>(names.size())) {
            // Joins the allowed names for the message, for example "expected one of None,
            // ColorTint"; the empty-list test keeps a comma from preceding the first name.
            std::string list;
            for (const char* n : names) {
                list += list.empty() ? "" : ", ";
                list += n;
            }
            Fail(key, "expected one of " + list);
        }
        set(static_cast<E>(index));
    }

    // Three outcomes: a missing key leaves the sprite alone, null clears it, and text is looked up
    // straight away. Values of other types throw.
    template <class Fn>
    void SpriteRef(const char* key, Fn&& set) const {
        const json* v = Find(key);
        if (!v) {
            return;
        }
        // Has to precede the string check, which would otherwise reject null as a wrong type.
        if (v->is_null()) {
            set(nullptr);
            return;
        }
        if (!v->is_string()) {
            Fail(key, "expected a sprite reference \"Sprites/<sheet>:<name or index>\"");
        }
        std::string ref = v->get<std::string>();
        const Sprite* s = ui::ResolveSprite(ref);
        // An unresolved reference is logged but doesn't stop the load. The setter still runs, with
        // null, so a sprite the component held before doesn't survive a bad reference.
        if (!s) {
            log::Error(std::string(type_) + "." + key + ": no sprite \"" + ref + "\"");
        }
        set(s);
    }

    /// A component T on the object at a path of the template; resolved once the tree exists.
    template <class T, class Fn>
    void Ref(const char* key, Fn set) const {
        // The type of the value is checked now, so a malformed setting throws while the component
        // is being read; only the search for the object waits. Problems found in that later step
        // are logged, and the setter is then not called.
        const json* v = Find(key);
        if (!v) {
            return;
        }
        if (!v->is_string()) {
            Fail(key, "expected the path of an object in the template (\"\" is the root)");
        }
        std::string path = v->get<std::string>();
        std::string where = std::string(type_) + "." + key;
        // The queued function runs after this Settings object is gone, so it must not capture
        // `this`. It holds copies of the path, the label and the setter, plus a plain pointer to
        // the context, which therefore has to outlive the queue.
        TemplateContext* ctx = &ctx_;
        ctx_.Defer([ctx, path, where, set]() {
            GameObject* o = ctx->FindByPath(path);
            if (!o) {
                log::Error(where + ": no object at \"" + path + "\"");
                return;
            }
            T* t = nullptr;
            // A RectTransform is taken from the object's transform() and not searched for among
            // its components. The choice is made at compile time, so each instantiation contains
            // only its own branch.
            if constexpr (std::is_same_v<T, RectTransform>) {
                t = o->transform();
            } else {
                t = o->GetComponent<T>();
            }
            if (!t) {
                log::Error(where + ": the object at \"" + path + "\" has no such component");
                return;
            }
            set(t);
        });
    }

    // One whole number applies to all four sides, so 8 gives {8, 8, 8, 8}. A list is read in the
    // order left, right, top, bottom, and an object may name just some of the sides.
    RectOffset Padding(const char* key, const json& v) const {
        if (v.is_number_integer()) {
            int p = v.get<int>();
            return {p, p, p, p};
        }
        if (v.is_array() && v.size() == 4) {
            int p[4];
            for (size_t i = 0; i < 4; ++i) {
                if (!v[i].is_number_integer()) {
                    Fail(key, "expected [left, right, top, bottom] in whole pixels");
                }
                p[i] = v[i].get<int>();
            }
            return {p[0], p[1], p[2], p[3]};
        }
        if (v.is_object()) {
            // Sides the object leaves out keep the values of a default RectOffset, because `side`
            // writes to its target only when the name is present.
            RectOffset o;
            auto side = [&](const char* name, int& out) {
                if (v.contains(name)) {
                    if (!v[name].is_number_integer()) {
                        Fail(key, std::string(name) + " must be a whole number");
                    }
                    out = v[name].get<int>();
                }
            };
            side("left", o.left);
            side("right", o.right);
            side("top", o.top);
            side("bottom", o.bottom);
            return o;
        }
        Fail(key, "expected {left, right, top, bottom}, [l, r, t, b] or one number");
    }

    // Lets a reader build a nested Settings for an inner object with the same context, as
    // ReadSelectable does for "colors".
    TemplateContext& ctx() const { return ctx_; }

private:
    // Both references and the type pointer are borrowed, not copied, so a Settings may only live
    // as long as the JSON and the context it was made from. The readers here keep it as a local or
    // a temporary and pass string literals for the type.
    const json& j_;
    const char* type_;
    TemplateContext& ctx_;
};

// Used with Enum, so the order must match TextAnchor's values: "MiddleCenter" is entry 4 and
// "LowerRight" entry 8. Text alignment and the layout groups' child alignment share it, and a
// change here affects both.
constexpr std::initializer_list<const char*> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};

// The base readers take an existing Settings instead of making their own, so errors in shared keys
// carry the concrete type, as in "Image.enabled".
void ReadBehaviour(Behaviour& b, const Settings& s) {
    s.Bool("enabled", [&](bool v) { b.SetEnabled(v); });
}

void ReadGraphic(Graphic& g, const Settings& s) {
    ReadBehaviour(g, s);
    s.ColorValue("color", [&](Color c) { g.SetColor(c); });
    s.Bool("raycastTarget", [&](bool v) { g.SetRaycastTarget(v); });
}

// Reads the keys shared by Button, Toggle, Slider, Scrollbar, Dropdown and InputField. Each of
// those readers calls it before handling its own keys.
void ReadSelectable(Selectable& sel, const Settings& s) {
    ReadBehaviour(sel, s);
    s.Bool("interactable", [&](bool v) { sel.SetInteractable(v); });
    s.Enum<Selectable::Transition>("transition", {"None", "ColorTint"},
                                   [&](Selectable::Transition t) { sel.SetTransition(t); });
    if (const json* c = s.Find("colors")) {
        if (!c->is_object()) {
            s.Fail("colors", "expected an object");
        }
        // Starts from the component's current colours, so a template can override just one of them
        // and the rest stay. The block is written back only after every entry has been parsed; an
        // invalid colour throws first and leaves the component's colours untouched.
        Selectable::ColorBlock block = sel.colors();
        // Messages from the nested object start with "colors", for example
        // "colors.colorMultiplier: expected a number".
        Settings cs(*c, "colors", s.ctx());
        cs.ColorValue("normalColor", [&](Color v) { block.normalColor = v; });
        cs.ColorValue("highlightedColor", [&](Color v) { block.highlightedColor = v; });
        cs.ColorValue("pressedColor", [&](Color v) { block.pressedColor = v; });
        cs.ColorValue("selectedColor", [&](Color v) { block.selectedColor = v; });
        cs.ColorValue("disabledColor", [&](Color v) { block.disabledColor = v; });
        cs.Float("colorMultiplier", [&](float v) { block.colorMultiplier = v; });
        sel.SetColors(block);
    }
    // The lambda given to Ref runs after this function has returned, so it captures the
    // component's address by value and not the local reference. The component must still exist
    // when the queue is run. The other readers with Ref settings follow the same pattern.
    Selectable* p = &sel;
    s.Ref<Graphic>("targetGraphic", [p](Graphic* g) { p->SetTargetGraphic(g); });
}

void ReadImage(Image& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Image", ctx);
    ReadGraphic(c, s);
    s.SpriteRef("sprite", [&](const Sprite* sp) { c.SetSprite(sp); });
    // Not "type": in a template that key names the component itself.
    s.Enum<Image::Type>("imageType", {"Simple", "Sliced", "Tiled", "Filled"},
                        [&](Image::Type t) { c.SetType(t); });
    s.Enum<Image::FillMethod>("fillMethod", {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"},
                              [&](Image::FillMethod m) { c.SetFillMethod(m); });
    s.Int("fillOrigin", [&](int v) { c.SetFillOrigin(v); });
    s.Float("fillAmount", [&](float v) { c.SetFillAmount(v); });
    s.Bool("fillClockwise", [&](bool v) { c.SetFillClockwise(v); });
    s.Bool("fillCenter", [&](bool v) { c.SetFillCenter(v); });
    s.Bool("preserveAspect", [&](bool v) { c.SetPreserveAspect(v); });
    // This is an action, not a stored property: true calls SetNativeSize once and false does
    // nothing. It comes after "sprite" so that the sprite named in the same template is already
    // set when the call is made.
    s.Bool("setNativeSize", [&](bool v) {
        if (v) {
            c.SetNativeSize();
        }
    });
}

// Separate from ReadText so that the caller supplies the Settings, and with it the type name shown
// in errors.
void ReadTextSettings(Text& c, const Settings& s) {
    ReadGraphic(c, s);
    s.String("font", [&](std::string v) { c.SetFont(std::move(v)); });
    s.Int("fontSize", [&](int v) { c.SetFontSize(v); });
    s.Enum<TextAnchor>("alignment", kAnchors, [&](TextAnchor a) { c.SetAlignment(a); });
    s.Enum<HorizontalWrapMode>("horizontalOverflow", {"Wrap", "Overflow"},
                               [&](HorizontalWrapMode m) { c.SetHorizontalOverflow(m); });
    s.Enum<VerticalWrapMode>("verticalOverflow", {"Truncate", "Overflow"},
                             [&](VerticalWrapMode m) { c.SetVerticalOverflow(m); });
    s.Bool("supportRichText", [&](bool v) { c.SetSupportRichText(v); });
    // A second spelling of "supportRichText" that goes to the same setter. If a template has both,
    // this one wins because it is applied later.
    s.Bool("richText", [&](bool v) { c.SetSupportRichText(v); });
    s.Float("lineSpacing", [&](float v) { c.SetLineSpacing(v); });
    s.Bool("resizeTextForBestFit", [&](bool v) { c.SetResizeTextForBestFit(v); });
    s.Int("resizeTextMinSize", [&](int v) { c.SetResizeTextMinSize(v); });
    s.Int("resizeTextMaxSize", [&](int v) { c.SetResizeTextMaxSize(v); });
    // Last, so a text type that rewrites its text on the way in sees its other settings.
    s.String("text", [&](std::string v) { c.SetText(std::move(v)); });
}

void ReadText(Text& c, const json& j, TemplateContext& ctx) {
    // The temporary Settings lives until the end of the full expression, which covers the whole
    // call; the queued Ref lookups made through such temporaries keep their own copies.
    ReadTextSettings(c, Settings(j, "Text", ctx));
}

void ReadOutline(Outline& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Outline", ctx);
    ReadBehaviour(c, s);
    s.ColorValue("effectColor", [&](Color v) { c.SetEffectColor(v); });
    s.Vector("effectDistance", [&](Vector2 v) { c.SetEffectDistance(v); });
    s.Bool("useGraphicAlpha", [&](bool v) { c.SetUseGraphicAlpha(v); });
}

void ReadCanvasGroup(CanvasGroup& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "CanvasGroup", ctx);
    ReadBehaviour(c, s);
    s.Float("alpha", [&](float v) { c.SetAlpha(v); });
    s.Bool("interactable", [&](bool v) { c.SetInteractable(v); });
    s.Bool("blocksRaycasts", [&](bool v) { c.SetBlocksRaycasts(v); });
    s.Bool("ignoreParentGroups", [&](bool v) { c.SetIgnoreParentGroups(v); });
}

void ReadCanvas(Canvas& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Canvas", ctx);
    ReadBehaviour(c, s);
    s.Enum<Canvas::RenderMode>("renderMode", {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"},
                               [&](Canvas::RenderMode m) { c.SetRenderMode(m); });
    s.Int("sortingOrder", [&](int v) { c.SetSortingOrder(v); });
    s.Bool("overrideSorting", [&](bool v) { c.SetOverrideSorting(v); });
}

void ReadCanvasScaler(CanvasScaler& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "CanvasScaler", ctx);
    ReadBehaviour(c, s);
    s.Enum<CanvasScaler::ScaleMode>("uiScaleMode",
                                    {"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"},
                                    [&](CanvasScaler::ScaleMode m) { c.SetUiScaleMode(m); });
    s.Vector("referenceResolution", [&](Vector2 v) { c.SetReferenceResolution(v); });
    s.Float("matchWidthOrHeight", [&](float v) { c.SetMatchWidthOrHeight(v); });
}

void ReadMask(Mask& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Mask", ctx);
    ReadBehaviour(c, s);
    s.Bool("showMaskGraphic", [&](bool v) { c.SetShowMaskGraphic(v); });
}

void ReadButton(Button& c, const json& j, TemplateContext& ctx) {
    ReadSelectable(c, Settings(j, "Button", ctx));
}

void ReadToggle(Toggle& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Toggle", ctx);
    ReadSelectable(c, s);
    // Applied while reading, whereas "graphic" and "group" are linked later through the queue. The
    // on state is therefore set before this reader has attached either of them.
    s.Bool("isOn", [&](bool v) { c.SetIsOnWithoutNotify(v); });
    Toggle* p = &c;
    s.Ref<Graphic>("graphic", [p](Graphic* g) { p->SetGraphic(g); });
    s.Ref<ToggleGroup>("group", [p](ToggleGroup* g) { p->SetGroup(g); });
}

void ReadToggleGroup(ToggleGroup& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "ToggleGroup", ctx);
    ReadBehaviour(c, s);
    s.Bool("allowSwitchOff", [&](bool v) { c.SetAllowSwitchOff(v); });
}

// The order matters for the numbers: the limits and the whole-number mode are set before "value",
// so the value setter works with the template's range and not the range the slider had before.
// Keep "value" after them when adding settings.
void ReadSlider(Slider& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Slider", ctx);
    ReadSelectable(c, s);
    s.Enum<Slider::Direction>("direction", {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"},
                              [&](Slider::Direction d) { c.SetDirection(d); });
    s.Float("minValue", [&](float v) { c.SetMinValue(v); });
    s.Float("maxValue", [&](float v) { c.SetMaxValue(v); });
    s.Bool("wholeNumbers", [&](bool v) { c.SetWholeNumbers(v); });
    s.Float("value", [&](float v) { c.SetValueWithoutNotify(v); });
    Slider* p = &c;
    s.Ref<RectTransform>("fillRect", [p](RectTransform* rt) { p->SetFillRect(rt); });
    s.Ref<RectTransform>("handleRect", [p](RectTransform* rt) { p->SetHandleRect(rt); });
}

void ReadScrollbar(Scrollbar& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Scrollbar", ctx);
    ReadSelectable(c, s);
    s.Enum<Scrollbar::Direction>("direction", {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"},
                                 [&](Scrollbar::Direction d) { c.SetDirection(d); });
    s.Float("size", [&](float v) { c.SetSize(v); });
    s.Int("numberOfSteps", [&](int v) { c.SetNumberOfSteps(v); });
    // Comes after "size" and "numberOfSteps" so that the value is set on a scrollbar that already
    // has its final step count.
    s.Float("value", [&](float v) { c.SetValueWithoutNotify(v); });
    Scrollbar* p = &c;
    s.Ref<RectTransform>("handleRect", [p](RectTransform* rt) { p->SetHandleRect(rt); });
}

// Builds on ReadBehaviour and not ReadSelectable, so keys such as "interactable" or "colors" are
// not read for this type. All four links to other objects are queued.
void ReadScrollRect(ScrollRect& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "ScrollRect", ctx);
    ReadBehaviour(c, s);
    s.Bool("horizontal", [&](bool v) { c.SetHorizontal(v); });
    s.Bool("vertical", [&](bool v) { c.SetVertical(v); });
    s.Enum<ScrollRect::MovementType>("movementType", {"Unrestricted", "Elastic", "Clamped"},
                                     [&](ScrollRect::MovementType m) { c.SetMovementType(m); });
    s.Float("elasticity", [&](float v) { c.SetElasticity(v); });
    s.Bool("inertia", [&](bool v) { c.SetInertia(v); });
    s.Float("decelerationRate", [&](float v) { c.SetDecelerationRate(v); });
    s.Float("scrollSensitivity", [&](float v) { c.SetScrollSensitivity(v); });
    ScrollRect* p = &c;
    s.Ref<RectTransform>("content", [p](RectTransform* rt) { p->SetContent(rt); });
    s.Ref<RectTransform>("viewport", [p](RectTransform* rt) { p->SetViewport(rt); });
    s.Ref<Scrollbar>("horizontalScrollbar", [p](Scrollbar* b) { p->SetHorizontalScrollbar(b); });
    s.Ref<Scrollbar>("verticalScrollbar", [p](Scrollbar* b) { p->SetVerticalScrollbar(b); });
}

void ReadDropdown(Dropdown& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Dropdown", ctx);
    ReadSelectable(c, s);
    if (const json* o = s.Find("options")) {
        if (!o->is_array()) {
            s.Fail("options", "expected a list");
        }
        // The new list is collected in full and handed over in one call, so a bad entry throws
        // without replacing the old options. An empty list in the template does replace them, with
        // none; leaving the key out keeps them.
        std::vector<Dropdown::OptionData> options;
        for (const json& item : *o) {
            Dropdown::OptionData d;
            // A bare text is shorthand for an object with only "text": "Easy" and {"text": "Easy"}
            // fill the entry alike, leaving the image at its default.
            if (item.is_string()) {
                d.text = item.get<std::string>();
            } else if (item.is_object()) {
                // The label makes errors read "Dropdown.options[].text: expected text"; it doesn't
                // say which entry was at fault.
                Settings is(item, "Dropdown.options[]", ctx);
                is.String("text", [&](std::string t) { d.text = std::move(t); });
                is.SpriteRef("image", [&](const Sprite* sp) { d.image = sp; });
            } else {
                s.Fail("options", "each option is a text or {text, image}");
            }
            options.push_back(std::move(d));
        }
        c.SetOptions(std::move(options));
    }
    // Must follow SetOptions, since the value is an index into the options and would otherwise be
    // applied against the previous list.
    s.Int("value", [&](int v) { c.SetValueWithoutNotify(v); });
    s.Float("itemHeight", [&](float v) { c.SetItemHeight(v); });
    // Works on a copy of the current style, so keys that are absent keep their values. The copy is
    // written back even if none of the style keys is present.
    Dropdown::ListStyle style = c.listStyle();
    s.SpriteRef("listSprite", [&](const Sprite* sp) { style.listSprite = sp; });
    s.SpriteRef("itemSprite", [&](const Sprite* sp) { style.itemSprite = sp; });
    s.ColorValue("itemColor", [&](Color v) { style.itemColor = v; });
    s.ColorValue("selectedItemColor", [&](Color v) { style.selectedItemColor = v; });
    s.Float("listPadding", [&](float v) { style.padding = v; });
    c.SetListStyle(style);
    Dropdown* p = &c;
    s.Ref<Text>("captionText", [p](Text* t) { p->SetCaptionText(t); });
    s.Ref<Image>("captionImage", [p](Image* i) { p->SetCaptionImage(i); });
}

// The character limit, content type and line type are set before "text", so the initial text
// arrives at a field that already has its rules. The text component and placeholder are linked
// later, which means the text is set before this reader has attached either.
void ReadInputField(InputField& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "InputField", ctx);
    ReadSelectable(c, s);
    s.Int("characterLimit", [&](int v) { c.SetCharacterLimit(v); });
    s.Enum<InputField::ContentType>("contentType",
                                    {"Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Name",
                                     "EmailAddress", "Password", "Pin"},
                                    [&](InputField::ContentType t) { c.SetContentType(t); });
    s.Enum<InputField::LineType>("lineType", {"SingleLine", "MultiLineSubmit", "MultiLineNewline"},
                                 [&](InputField::LineType t) { c.SetLineType(t); });
    s.Bool("readOnly", [&](bool v) { c.SetReadOnly(v); });
    s.String("text", [&](std::string v) { c.SetTextWithoutNotify(std::move(v)); });
    InputField* p = &c;
    s.Ref<Text>("textComponent", [p](Text* t) { p->SetTextComponent(t); });
    s.Ref<Graphic>("placeholder", [p](Graphic* g) { p->SetPlaceholder(g); });
}

// Common part of the horizontal, vertical and grid groups. Padding is fetched through Find because
// its accepted shapes differ from those of the typed readers; when the key is absent, the group's
// padding isn't touched.
void ReadLayoutGroupBase(LayoutGroup& c, const Settings& s) {
    ReadBehaviour(c, s);
    if (const json* v = s.Find("padding")) {
        c.SetPadding(s.Padding("padding", *v));
    }
    s.Enum<TextAnchor>("childAlignment", kAnchors, [&](TextAnchor a) { c.SetChildAlignment(a); });
}

// The two list layouts accept exactly the same keys, so the only thing their readers pass on
// besides their arguments is the type name used in error messages.
void ReadHorizontalOrVertical(HorizontalOrVerticalLayoutGroup& c, const json& j, TemplateContext& ctx,
                              const char* type) {
    Settings s(j, type, ctx);
    ReadLayoutGroupBase(c, s);
    s.Float("spacing", [&](float v) { c.SetSpacing(v); });
    s.Bool("childControlWidth", [&](bool v) { c.SetChildControlWidth(v); });
    s.Bool("childControlHeight", [&](bool v) { c.SetChildControlHeight(v); });
    s.Bool("childForceExpandWidth", [&](bool v) { c.SetChildForceExpandWidth(v); });
    s.Bool("childForceExpandHeight", [&](bool v) { c.SetChildForceExpandHeight(v); });
    s.Bool("childScaleWidth", [&](bool v) { c.SetChildScaleWidth(v); });
    s.Bool("childScaleHeight", [&](bool v) { c.SetChildScaleHeight(v); });
    s.Bool("reverseArrangement", [&](bool v) { c.SetReverseArrangement(v); });
}

void ReadHorizontalLayoutGroup(HorizontalLayoutGroup& c, const json& j, TemplateContext& ctx) {
    ReadHorizontalOrVertical(c, j, ctx, "HorizontalLayoutGroup");
}

void ReadVerticalLayoutGroup(VerticalLayoutGroup& c, const json& j, TemplateContext& ctx) {
    ReadHorizontalOrVertical(c, j, ctx, "VerticalLayoutGroup");
}

void ReadGridLayoutGroup(GridLayoutGroup& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "GridLayoutGroup", ctx);
    ReadLayoutGroupBase(c, s);
    s.Vector("cellSize", [&](Vector2 v) { c.SetCellSize(v); });
    // Here "spacing" is a pair, one value per axis, while the horizontal and vertical groups take
    // a single number under the same key.
    s.Vector("spacing", [&](Vector2 v) { c.SetSpacing(v); });
    s.Enum<GridLayoutGroup::Corner>("startCorner", {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"},
                                    [&](GridLayoutGroup::Corner v) { c.SetStartCorner(v); });
    s.Enum<GridLayoutGroup::Axis>("startAxis", {"Horizontal", "Vertical"},
                                  [&](GridLayoutGroup::Axis v) { c.SetStartAxis(v); });
    s.Enum<GridLayoutGroup::Constraint>("constraint", {"Flexible", "FixedColumnCount", "FixedRowCount"},
                                        [&](GridLayoutGroup::Constraint v) { c.SetConstraint(v); });
    s.Int("constraintCount", [&](int v) { c.SetConstraintCount(v); });
}

void ReadContentSizeFitter(ContentSizeFitter& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "ContentSizeFitter", ctx);
    ReadBehaviour(c, s);
    // Both axes use the same names, so FitMode's values have to follow this order. The list refers
    // to an array that lives until the function ends, which is long enough because Enum doesn't
    // keep it.
    std::initializer_list<const char*> modes = {"Unconstrained", "MinSize", "PreferredSize"};
    s.Enum<ContentSizeFitter::FitMode>("horizontalFit", modes,
                                       [&](ContentSizeFitter::FitMode m) { c.SetHorizontalFit(m); });
    s.Enum<ContentSizeFitter::FitMode>("verticalFit", modes,
                                       [&](ContentSizeFitter::FitMode m) { c.SetVerticalFit(m); });
}

void ReadLayoutElement(LayoutElement& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "LayoutElement", ctx);
    ReadBehaviour(c, s);
    s.Bool("ignoreLayout", [&](bool v) { c.SetIgnoreLayout(v); });
    s.Float("minWidth", [&](float v) { c.SetMinWidth(v); });
    s.Float("minHeight", [&](float v) { c.SetMinHeight(v); });
    s.Float("preferredWidth", [&](float v) { c.SetPreferredWidth(v); });
    s.Float("preferredHeight", [&](float v) { c.SetPreferredHeight(v); });
    s.Float("flexibleWidth", [&](float v) { c.SetFlexibleWidth(v); });
    s.Float("flexibleHeight", [&](float v) { c.SetFlexibleHeight(v); });
    s.Int("layoutPriority", [&](int v) { c.SetLayoutPriority(v); });
}

void ReadAnimator(Animator& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "Animator", ctx);
    ReadBehaviour(c, s);
    s.Float("speed", [&](float v) { c.SetSpeed(v); });
    s.Enum<Animator::UpdateMode>("updateMode", {"Normal", "UnscaledTime"},
                                 [&](Animator::UpdateMode m) { c.SetUpdateMode(m); });
    // The controller is resolved immediately, as it is an asset and not an object of the template.
    // A path that isn't found is logged and the animator is then given a null controller,
    // replacing whatever it had; without the key, the setter isn't called.
    s.String("controller", [&](const std::string& path) {
        auto controller = ui::ResolveAnimatorController(path);
        if (!controller) {
            log::Error("Animator.controller: no animator controller \"" + path + "\"");
        }
        c.SetRuntimeAnimatorController(std::move(controller));
    });
}

void ReadEventSystem(EventSystem& c, const json& j, TemplateContext& ctx) {
    Settings s(j, "EventSystem", ctx);
    ReadBehaviour(c, s);
    s.Int("pixelDragThreshold", [&](int v) { c.SetPixelDragThreshold(v); });
}

}  // namespace

// The string is the name by which templates refer to the type. It is written separately from the
// label each reader gives its Settings, so when renaming a type both have to be changed for errors
// to show the new name.
void RegisterUiComponents() {
    ComponentRegistry::Register<Image>("Image", &ReadImage);
    ComponentRegistry::Register<Text>("Text", &ReadText);
    ComponentRegistry::Register<Outline>("Outline", &ReadOutline);
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", &ReadCanvasGroup);
    ComponentRegistry::Register<Canvas>("Canvas", &ReadCanvas);
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler", &ReadCanvasScaler);
    ComponentRegistry::Register<Mask>("Mask", &ReadMask);
    // A second name for the same component and reader. Errors in its settings are therefore
    // reported under "Mask".
    ComponentRegistry::Register<Mask>("RectMask2D", &ReadMask);
    ComponentRegistry::Register<Button>("Button", &ReadButton);
    ComponentRegistry::Register<Toggle>("Toggle", &ReadToggle);
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup", &ReadToggleGroup);
    ComponentRegistry::Register<Slider>("Slider", &ReadSlider);
    ComponentRegistry::Register<Scrollbar>("Scrollbar", &ReadScrollbar);
    ComponentRegistry::Register<ScrollRect>("ScrollRect", &ReadScrollRect);
    ComponentRegistry::Register<Dropdown>("Dropdown", &ReadDropdown);
    ComponentRegistry::Register<InputField>("InputField", &ReadInputField);
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", &ReadHorizontalLayoutGroup);
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup", &ReadVerticalLayoutGroup);
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup", &ReadGridLayoutGroup);
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter", &ReadContentSizeFitter);
    ComponentRegistry::Register<LayoutElement>("LayoutElement", &ReadLayoutElement);
    ComponentRegistry::Register<Animator>("Animator", &ReadAnimator);
    ComponentRegistry::Register<EventSystem>("EventSystem", &ReadEventSystem);
    // Touch boxes sit on the same templates as the widgets; one call registers both.
    RegisterPhysicsComponents();
}

}  // namespace engine
