#pragma once

#include <string>

#include "game/data/CartSkill.h"
#include "game/data/Guest.h"
#include "game/data/Labels.h"
#include "game/data/TitleSkill.h"

/// The texts of title-data rows (skill names and descriptions, guests' names and lines) as the
/// player reads them. The service's rows are Korean; another language's table holds its own words
/// under "title.<row key>.<field>" ("title.SuperFireGas.name"), and a row it does not know (a
/// skill the service added since) shows the service's own text. Korean always shows the service's.
namespace title_text {

/// "title.<row>.<field>".
std::string Key(std::string_view row, std::string_view field);
/// The current language's text of that key, or `own` (the title data's text).
const std::string& Lookup(std::string_view row, std::string_view field, const std::string& own);

const std::string& Name(const CartSkill& skill);
const std::string& Description(const CartSkill& skill);
const std::string& Tip(const CartSkill& skill);
const std::string& Name(const TitleSkill& skill);
const std::string& Description(const TitleSkill& skill);
const std::string& Name(InGame_GuestLabel label, const Guest& guest);
const std::string& Script(InGame_GuestLabel label, const Guest& guest);

}  // namespace title_text
