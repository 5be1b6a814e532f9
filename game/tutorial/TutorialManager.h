#pragma once

/// The scripted first day.
// Filled in with the tutorial.
class TutorialManager {
public:
    enum class Sequence {
        Welcome,
        Name,
        Dough,
        Topping,
        Flipper,
        Fire,
        Make,
        Shelf,
        GuestVisit,
        AreaButton,
        Zone,
        Order,
        Receive,
        Skill,
        OpenTime,
        Receipt,
        Bye,
        God,
        MaxCount,
    };

    void Init() {}

    Sequence curSequence() const { return curSequence_; }

    // Queries other parts hold back on; each is false outside the tutorial screen (the backend
    // state is not Tutorial).
    bool CheckTutorial() const;
    bool CheckOverEqualSequence(Sequence step) const;
    bool CheckUnderEqualSequence(Sequence step) const;
    bool CheckEqualSequence(Sequence step) const;
    Sequence GetMaxSeqeunce() const { return Sequence::MaxCount; }

private:
    Sequence curSequence_ = Sequence::Welcome;
};
