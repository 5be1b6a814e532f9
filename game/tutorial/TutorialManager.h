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
    Sequence GetMaxSeqeunce() const { return Sequence::MaxCount; }

private:
    Sequence curSequence_ = Sequence::Welcome;
};
