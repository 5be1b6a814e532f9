/*
 * Picks the wording of title-data rows for the current language. The overloads turn a row's index
 * or label into its row name and pass that, a field name and the row's own text to Lookup, which
 * returns a reference either into a string table or to that own text, so the row must outlive the
 * result.
 */
#include "game/present/lang/TitleText.h"

#include "game/present/lang/Strings.h"

namespace title_text {

std::string Key(std::string_view row, std::string_view field) {
    std::string key = "title.";
    key += row;
    key += '.';
    key += field;
    return key;
}

const std::string& Lookup(std::string_view row, std::string_view field, const std::string& own) {
    const Language language = strings::Current();
    // An empty row name has no usable key, so it takes the row's own text too.
    if (language == Language::Korean || row.empty()) {
        return own;
    }
    // Find is used and not Get, which would answer a missing entry with the Korean table's text or
    // the key itself instead of `own`.
    const std::string* text = strings::Find(language, Key(row, field));
    return text ? *text : own;
}

const std::string& Name(const CartSkill& skill) {
    return Lookup(Labels::Name(static_cast<InGame_CartSkillLabel>(skill.index)), "name", skill.name_ko);
}

const std::string& Description(const CartSkill& skill) {
    return Lookup(Labels::Name(static_cast<InGame_CartSkillLabel>(skill.index)), "description",
                  skill.description_ko);
}

const std::string& Tip(const CartSkill& skill) {
    return Lookup(Labels::Name(static_cast<InGame_CartSkillLabel>(skill.index)), "tip", skill.tip_ko);
}

const std::string& Name(const TitleSkill& skill) {
    return Lookup(Labels::Name(static_cast<Title_SkillLabel>(skill.index)), "name", skill.name_ko);
}

const std::string& Description(const TitleSkill& skill) {
    return Lookup(Labels::Name(static_cast<Title_SkillLabel>(skill.index)), "description",
                  skill.description_ko);
}

const std::string& Name(InGame_GuestLabel label, const Guest& guest) {
    return Lookup(Labels::Name(label), "name", guest.name_ko);
}

const std::string& Script(InGame_GuestLabel label, const Guest& guest) {
    return Lookup(Labels::Name(label), "script", guest.normal_script);
}

}  // namespace title_text
