#pragma once

#include "game/state/Define.h"

/// The scripted first day as the grill and the stand see it: whether it runs and which step it has
/// reached. `TutorialManager` answers; the root points `link` at it. With no link set every answer
/// is "no tutorial".
class TutorialState {
public:
    using Sequence = Define::TutorialSequence;

    virtual ~TutorialState() = default;

    // Each is false outside the tutorial.
    virtual bool CheckTutorial() const = 0;
    virtual bool CheckOverEqualSequence(Sequence step) const = 0;
    virtual bool CheckUnderEqualSequence(Sequence step) const = 0;
    virtual bool CheckEqualSequence(Sequence step) const = 0;

    /// The linked answerer, or one for which no tutorial runs.
    static const TutorialState& Current();

    static inline const TutorialState* link = nullptr;
};
