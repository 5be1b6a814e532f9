/*
 * Builds a seven-day calendar under three parents and fills it from the attendance data. Init
 * makes all the boxes before it sets any, and each box is bound by its own Init before it is given
 * a day to draw. The setters find the boxes again as children of their parent, so the day a box
 * shows follows from its child position alone.
 */
#include "game/views/attendance/Popup_Attendance.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/data/DataManager.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/Managers.h"
#include "game/views/attendance/AttendanceBox.h"

namespace {

constexpr int kLastDay = 7;

/// Sets `box` to `day` when the title data have it.
void Show(AttendanceBox* box, int day) {
    // `box` may be null, because the setters pass on what GetComponent returns without testing it.
    const auto& days = Managers::Data().AttendanceData();
    if (auto found = days.find(day); box && found != days.end()) {
        box->SetData(found->second);
    }
}

}  // namespace

void Popup_Attendance::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    Bind<UI_Base::Transform, Transforms>();
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Attendance::ClosePopup);

    MakeAttendanceBox(GetTransform(Transforms::First), 3);
    MakeAttendanceBox(GetTransform(Transforms::Second), 3);
    MakeAttendanceBox(GetTransform(Transforms::Third));
    SetAttendanceBox(GetTransform(Transforms::First), 0);
    SetAttendanceBox(GetTransform(Transforms::Second), 3);
    SetAttendanceBox(GetTransform(Transforms::Third));
}

void Popup_Attendance::ClosePopup() {
    PlayEffectSound("SFX/NormalButtonDown");
    ClosePopupUI();
}

void Popup_Attendance::MakeAttendanceBox(engine::RectTransform* _root, int _count) {
    for (int i = 0; i < _count && _root; ++i) {
        if (AttendanceBox* box = Managers::UI().MakeSubItem<AttendanceBox>(_root, "AttendanceBox", false)) {
            box->Init();
        }
    }
}

void Popup_Attendance::MakeAttendanceBox(engine::RectTransform* _root) {
    if (!_root) {
        return;
    }
    if (auto* box = Managers::UI().MakeSubItem<AttendanceBox_Large>(_root, "AttendanceBox_Large", false)) {
        box->Init();
    }
}

void Popup_Attendance::SetAttendanceBox(engine::RectTransform* _root, int _startIndex) {
    for (int i = 0; _root && i < _root->childCount(); ++i) {
        // Children count from 0 and days from 1: with a start index of 3, children 0, 1 and 2 show
        // days 4, 5 and 6.
        Show(_root->GetChild(i)->gameObject()->GetComponent<AttendanceBox>(), _startIndex + i + 1);
    }
}

void Popup_Attendance::SetAttendanceBox(engine::RectTransform* _root) {
    if (_root && _root->childCount() > 0) {
        // Show takes the base type; the virtual RefreshUI behind SetData still draws the large
        // box's own rows.
        Show(_root->GetChild(0)->gameObject()->GetComponent<AttendanceBox_Large>(), kLastDay);
    }
}
