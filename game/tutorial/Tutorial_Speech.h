#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Routine.h"
#include "game/present/UI_Tutorial.h"

namespace engine {
class Image;
}  // namespace engine

/// The speaker's panel over the whole screen: the speaker, a name tag and one line of the script
/// that types itself out on real time. A tap anywhere goes on once the line has been shown; the
/// panel's skip button ends the tutorial.
class Tutorial_Speech : public UI_Tutorial {
public:
    BUNGEO_ENUM(Texts, Text_Name)
    BUNGEO_ENUM(ExtensionTexts, Text_Script)
    BUNGEO_ENUM(Buttons, Btn_Speech, Btn_Skip)
    BUNGEO_ENUM(Objects, Table)

    const char* TypeName() const override { return "Tutorial_Speech"; }

    /// Binds (once per panel) and types `text`.
    void Init(std::string_view text);
    using UI_Tutorial::Init;
    /// As Init, with the speaker not yet introduced.
    void NameChangeInit(std::string_view text);
    /// Shows or hides the panel's picture table.
    void SetActiveTable(bool isActive);
    /// Over the guest area the speaker stands on the right, facing left, and the skip button moves
    /// to the left: the tutorial's guest steps up to the leftmost place, where he stands otherwise.
    void SetSpeakerRight(bool right);

    void OnClickSpeech();
    void OnClickSkip();

    /// The line being shown.
    std::string targetScript;
    /// True while the line is still typing: taps are ignored until it is shown.
    bool isText = true;

    static constexpr float kTypingSeconds = 1;
    static constexpr const char* kUnknownName = "???";

protected:
    void OnDisable() override;

private:
    void BindOnce();
    engine::Routine Typing();
    /// The speaker's mouth moves while the line types.
    engine::Routine Talking(engine::Image* face);

    bool bound = false;
    /// The template's places of the speaker and the skip button (from the left edge).
    float speakerX = 0;
    float skipX = 0;
};
