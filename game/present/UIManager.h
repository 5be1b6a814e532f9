#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/LayoutRebuilder.h"
#include "game/present/Extension.h"
#include "game/present/ResourceManager.h"
#include "game/present/UI_Popup.h"
#include "game/present/UI_Scene.h"
#include "game/present/UiLinks.h"
#include "game/present/ViewName.h"
#include "game/state/Define.h"

class Alarm;
class Tutorial_Speech;

/// Shows views from templates under the five UI roots of "@UI_Root" and keeps the popup stack.
/// None of the Show/Make operations calls Init: the caller initialises the returned view at once.
/// Each answers none when the template cannot be loaded (the loader has logged it).
class UIManager {
public:
    /// "UI/Scene/" + name (default: the class name) under "Scene", full stretch; becomes sceneUI.
    template <class T>
    T* ShowSceneUI(std::string_view name = {}) {
        T* view = Show<T>("UI/Scene/", name, SceneRoot());
        if (view) {
            sceneUI_ = view;
        }
        return view;
    }
    /// "UI/Popup/" + name under "Popup", full stretch, pushed on the popup stack. Showing a popup
    /// that is open already opens a second one on top.
    template <class T>
    T* ShowPopupUI(std::string_view name = {}) {
        T* view = Show<T>("UI/Popup/", name, PopupRoot());
        if (view) {
            popupStack.emplace_back(view);
        }
        return view;
    }
    /// "UI/Effect/" + name under "Effect", full stretch.
    template <class T>
    T* ShowEffectUI(std::string_view name = {}) {
        return Show<T>("UI/Effect/", name, EffectRoot());
    }
    /// "UI/SubItem/" + name under `parent`: full stretch when `refresh`, else only scale 1 and
    /// local position 0.
    template <class T>
    T* MakeSubItem(engine::RectTransform* parent = nullptr, std::string_view name = {}, bool refresh = true) {
        engine::GameObject* go = UiLinks::Resource().Instantiate("UI/SubItem/" + NameOr<T>(name), parent);
        if (!go) {
            return nullptr;
        }
        if (refresh) {
            FullStretch(go->transform());
        } else {
            go->transform()->SetLocalScale({1, 1, 1});
            go->transform()->SetLocalPosition({0, 0, 0});
        }
        return go->GetOrAddComponent<T>();
    }
    /// The alarm banner "UI/SubItem/Alarm" under "Alarm": full width, 110 high.
    template <class T = Alarm>
    T* MakeAlarm() {
        return MakeBanner<T>("UI/SubItem/Alarm", AlarmRoot(), true);
    }
    /// The tutorial speech "UI/Tutorial/Tutorial_Speech" under "Tutorial", full stretch.
    template <class T = Tutorial_Speech>
    T* MakeTutorial() {
        return MakeBanner<T>("UI/Tutorial/Tutorial_Speech", TutorialRoot(), false);
    }

    /// The component T of the current scene view; none when no scene view is shown.
    template <class T>
    T* GetSceneUI() const {
        UI_Scene* scene = sceneUI_.Get();
        return scene ? scene->gameObject()->GetComponent<T>() : nullptr;
    }
    UI_Scene* sceneUI() const { return sceneUI_.Get(); }

    /// Closes `popup` if it is on top; otherwise logs "Close Popup Failed" and changes nothing.
    void ClosePopupUI(UI_Popup* popup);
    /// Closes the top popup (destroyed through the resource manager, so a pooled one goes back to
    /// its pool) and lowers the sort order; nothing when none is open.
    void ClosePopupUI();
    void CloseAllPopupUI();
    /// The back key (Escape): presses the top popup's own close button (an active, interactable
    /// "Btn_Exit", "Btn_Close" or "Btn_Cancel"), sending its handlers the click a tap would. False when no
    /// popup is open or the top one offers no way out (a receipt, a level-up choice).
    bool PressTopPopupClose();
    /// Closes every popup and forgets the scene view (every scene change).
    void Clear();
    /// Gives `object` an overlay canvas with its own sort order: the next popup order when `sort`
    /// (which then goes up by 1), else 0.
    void SetCanvas(engine::GameObject* object, bool sort);

    /// "@UI_Root", created empty when the scene has none.
    engine::GameObject* Root();
    engine::GameObject* SceneRoot() { return Child("Scene"); }
    engine::GameObject* PopupRoot() { return Child("Popup"); }
    engine::GameObject* EffectRoot() { return Child("Effect"); }
    engine::GameObject* AlarmRoot() { return Child("Alarm"); }
    engine::GameObject* TutorialRoot() { return Child("Tutorial"); }

    int order = 10;
    int popupCount() const;
    /// The open popup on top, or none.
    UI_Popup* TopPopup() const;

private:
    template <class T>
    static std::string NameOr(std::string_view name) {
        return name.empty() ? std::string(ViewName<T>()) : std::string(name);
    }
    template <class T>
    T* Show(const char* folder, std::string_view name, engine::GameObject* parent) {
        engine::GameObject* go =
            UiLinks::Resource().Instantiate(folder + NameOr<T>(name), parent ? parent->transform() : nullptr);
        if (!go) {
            return nullptr;
        }
        FullStretch(go->transform());
        return go->GetOrAddComponent<T>();
    }
    template <class T>
    T* MakeBanner(const char* path, engine::GameObject* parent, bool alarm) {
        engine::GameObject* go =
            UiLinks::Resource().Instantiate(path, parent ? parent->transform() : nullptr);
        if (!go) {
            return nullptr;
        }
        if (alarm) {
            PlaceAlarm(go->transform());
        } else {
            FullStretch(go->transform());
        }
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(go->transform());
        return go->GetOrAddComponent<T>();
    }
    static void FullStretch(engine::RectTransform* rect);
    static void PlaceAlarm(engine::RectTransform* rect);
    engine::GameObject* Child(const char* name);

    std::vector<engine::Weak<UI_Popup>> popupStack;
    engine::Weak<UI_Scene> sceneUI_;
};
