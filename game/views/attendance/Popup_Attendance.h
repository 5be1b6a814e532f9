#pragma once

#include "game/present/UI_Popup.h"

namespace engine {
class RectTransform;
}

/// The seven-day attendance calendar: days 1 to 3 and 4 to 6 in two rows of small boxes, day 7 in
/// one large box below.
class Popup_Attendance : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Exit)
    BUNGEO_ENUM(Transforms, First, Second, Third)

    const char* TypeName() const override { return "Popup_Attendance"; }

    void Init() override;
    void ClosePopup();
    /// `_count` small boxes under `_root`.
    void MakeAttendanceBox(engine::RectTransform* _root, int _count);
    /// The large box under `_root`.
    void MakeAttendanceBox(engine::RectTransform* _root);
    /// The small boxes under `_root` show the days after `_startIndex` (0 for days 1 to 3).
    void SetAttendanceBox(engine::RectTransform* _root, int _startIndex);
    /// The large box under `_root` shows day 7.
    void SetAttendanceBox(engine::RectTransform* _root);
};
