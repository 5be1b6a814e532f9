/*
 * Fills the options popup and applies each setting the moment it changes, so there is no confirm
 * step. Init binds the widgets, shows the stored values without notifying, and only then adds the
 * listeners; the other order could save or apply values that were merely being displayed. Volumes
 * go to the sound manager and PlayerPrefs, the frame rate through Util, and language, text size
 * and contrast through the strings and reading helpers. The tabs are switched by a shared index
 * into buttons, labels and pages.
 */
#include "game/views/options/Popup_Option.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/backend/NetworkManager.h"
#include "game/backend/VersionManager.h"
#include "game/present/SoundManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/ReadingPrefs.h"
#include "game/present/lang/Strings.h"
#include "game/state/Managers.h"

namespace {

// One index addresses a tab's button, label and page, so these tabs must be the first entries of
// Buttons, Texts and Groups, in the same order.
constexpr int kTabs = 3;

}  // namespace

void Popup_Option::Init() {
    UI_Popup::Init();
    engine::GameObject* root = engine::World::Get().Find("@Managers");
    // May be null, in which case the id line below is left empty.
    network = root ? root->GetComponent<NetworkManager>() : nullptr;
    Bind<engine::Button, Buttons>();
    Bind<engine::Slider, Sliders>();
    Bind<engine::Text, Texts>();
    Bind<engine::GameObject, Groups>();
    Bind<engine::Toggle, Toggles>();

    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Option::OnExit);
    engine::Weak<Popup_Option> self(this);
    for (int t = 0; t < kTabs; ++t) {
        // Each handler keeps its own copy of `t`, so the buttons open different tabs, and a weak
        // reference, so a late click on a closed popup does nothing.
        BindEvent(GetButton(t), HandlerKey::Of(this, &Popup_Option::ChangeTab),
                  [self, t](engine::PointerEventData&) {
                      if (Popup_Option* option = self.Get()) {
                          option->ChangeTab(t);
                      }
                  });
    }
    // The game tab keeps the state the template gives it, so it is the one shown first.
    SwitchTab(1, false);
    SwitchTab(2, false);

    SetTypeAndValueText(Texts::Text_AppVersion, TrF("options.version", VersionManager::ApplicationVersion()));
    SetTypeAndValueText(Texts::Text_Id, network ? network->account() : std::string());

    engine::Slider* bgm = GetSlider(Sliders::Slider_Bgm);
    engine::Slider* sfx = GetSlider(Sliders::Slider_Sfx);
    if (bgm) {
        // A volume that was never saved is shown as 1.0.
        bgm->SetValueWithoutNotify(engine::PlayerPrefs::GetFloat("BGM", 1.0f));
    }
    if (sfx) {
        sfx->SetValueWithoutNotify(engine::PlayerPrefs::GetFloat("SFX", 1.0f));
    }
    engine::Toggle* fps30 = GetToggle(Toggles::Toggle_30);
    engine::Toggle* fps60 = GetToggle(Toggles::Toggle_60);
    // Without a stored rate, or with one other than 30 or 60, both toggles keep the state they
    // came with.
    if (engine::PlayerPrefs::HasKey("FPS")) {
        const int fps = engine::PlayerPrefs::GetInt("FPS");
        if (fps == 30 && fps30) {
            fps30->SetIsOnWithoutNotify(true);
        } else if (fps == 60 && fps60) {
            fps60->SetIsOnWithoutNotify(true);
        }
    }

    // Listeners only now, so that showing the stored values changes nothing.
    auto volume = [](Define::Sound channel, const char* key) {
        // Copies the channel and the key, since the lambda outlives this call; the key stays valid
        // because it is a string literal. Nothing of the popup is captured. Saving at each change
        // means the volume is kept however the popup is closed.
        return [channel, key](float value) {
            Managers::Sound().SetVolume(channel, value);
            engine::PlayerPrefs::SetFloat(key, value);
            engine::PlayerPrefs::Save();
        };
    };
    if (bgm) {
        bgm->onValueChanged.AddListener(volume(Define::Sound::Bgm, "BGM"));
    }
    if (sfx) {
        sfx->onValueChanged.AddListener(volume(Define::Sound::Sfx, "SFX"));
    }
    BindReadingToggles();
    const std::pair<engine::Toggle*, int> rates[] = {{fps30, 30}, {fps60, 60}};
    for (const auto& [toggle, fps] : rates) {
        if (toggle) {
            toggle->onValueChanged.AddListener([rate = fps](bool on) {
                // Moving from 30 to 60 can notify both toggles; only the one switched on sets the
                // rate.
                if (on) {
                    Util::SetGameFrame(rate);
                }
            });
        }
    }
}

engine::Toggle* Popup_Option::FindToggle(std::string_view path) const {
    // Looks the toggle up by its path below this popup instead of through Bind. A missing object
    // or component gives null, and the callers skip that entry.
    engine::GameObject* object = gameObject()->Find(path);
    return object ? object->GetComponent<engine::Toggle>() : nullptr;
}

void Popup_Option::BindReadingToggles() {
    engine::Weak<Popup_Option> self(this);
    const std::pair<const char*, Language> languages[] = {
        {"Panel/GameGroup/Row_Language/Toggle_Korean", Language::Korean},
        {"Panel/GameGroup/Row_Language/Toggle_English", Language::English}};
    for (const auto& [path, language] : languages) {
        if (engine::Toggle* toggle = FindToggle(path)) {
            // The state is set before the listener is added and without notifying, so opening the
            // popup does not choose a language again.
            toggle->SetIsOnWithoutNotify(strings::Current() == language);
            toggle->onValueChanged.AddListener([self, lang = language](bool on) {
                // The toggle being switched off is ignored, so one choice plays one sound and sets
                // one language.
                if (!on) {
                    return;
                }
                PlayEffectSound("SFX/NormalButtonDown");
                strings::ChooseLanguage(lang);
                // The keyed texts follow by themselves; the ones written here are rewritten.
                if (Popup_Option* option = self.Get()) {
                    option->SetTypeAndValueText(Texts::Text_AppVersion,
                                                TrF("options.version", VersionManager::ApplicationVersion()));
                }
            });
        }
    }
    const std::pair<const char*, int> sizes[] = {{"Panel/GameGroup/Row_TextSize/Toggle_Text100", 100},
                                                 {"Panel/GameGroup/Row_TextSize/Toggle_Text125", 125},
                                                 {"Panel/GameGroup/Row_TextSize/Toggle_Text150", 150}};
    for (const auto& [path, percent] : sizes) {
        if (engine::Toggle* toggle = FindToggle(path)) {
            // With a stored size of 125 only the middle toggle is lit; a size outside the three
            // would light none.
            toggle->SetIsOnWithoutNotify(reading::TextSizePercent() == percent);
            toggle->onValueChanged.AddListener([size = percent](bool on) {
                if (on) {
                    PlayEffectSound("SFX/NormalButtonDown");
                    reading::ChooseTextSize(size);
                }
            });
        }
    }
    if (engine::Toggle* contrast = FindToggle("Panel/EtcGroup/Toggle_Contrast")) {
        contrast->SetIsOnWithoutNotify(reading::HighContrast());
        // Unlike the rows above, this toggle stands alone, so switching it off is a choice too and
        // is passed on.
        contrast->onValueChanged.AddListener([](bool on) {
            PlayEffectSound("SFX/NormalButtonDown");
            reading::ChooseHighContrast(on);
        });
    }
}

void Popup_Option::SetTypeAndValueText(Texts type, const std::string& value) {
    if (engine::Text* text = GetText(type)) {
        text->SetText(value);
    }
}

void Popup_Option::ChangeTab(int t) {
    PlayEffectSound("SFX/NormalButtonDown");
    // Turns off each page before turning on the chosen one, so the previous tab need not be
    // remembered, and clicking the tab already open leaves it open.
    for (int k = 0; k < static_cast<int>(EnumNames<Groups>().size()); ++k) {
        SwitchTab(k, false);
    }
    SwitchTab(t, true);
}

void Popup_Option::SwitchTab(int k, bool on) {
    // Button, label and page are handled separately, so a tab that lacks one of them still
    // switches the others.
    if (engine::Button* button = GetButton(k)) {
        if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
            // An unselected tab's image is all but transparent, with an alpha of 1/255; the
            // selected one is drawn in its own colours.
            image->SetColor(on ? engine::Color(1, 1, 1, 1) : engine::Color(0, 0, 0, 1.f / 255.f));
        }
    }
    if (engine::Text* label = GetText(k)) {
        label->SetColor(Util::hexToColor(on ? "262b4d" : "9797aa"));
    }
    if (engine::GameObject* page = GetObject(k)) {
        page->SetActive(on);
    }
}

void Popup_Option::OnExit() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Nothing is stored here, because the listeners have already applied each change.
    ClosePopupUI();
}
