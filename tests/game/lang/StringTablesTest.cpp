/*
 * Holds the Korean and English string tables against each other, against the rows of the title
 * data and against the templates, then lays texts out to see whether they fit. The table tests
 * compare keys and placeholder numbers through small parsers defined here. The fit tests set
 * language and text scale first, because the texts are built and laid out from that global state.
 * Each text is then shown in a copy of its template on a stage, stepped once so the layout is
 * built, measured by Overflow, and the stage is removed before the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "game/data/Labels.h"
#include "game/present/lang/LocalizedText.h"
#include "game/present/lang/ReadingPrefs.h"
#include "game/present/lang/Strings.h"
#include "tests/support/Harness.h"
#include "tests/support/ReferenceScreen.h"

// The string tables against each other, the title data and the templates: what `./test` refuses to
// let through is a key one language lacks, a placeholder one language lacks, and a text that does
// not fit its box at one of the text sizes, measured with the fonts the game draws with.
namespace {

namespace fs = std::filesystem;

/// The placeholder numbers of a text ({0}, {1:N0} → 0, 1).
std::set<int> Placeholders(const std::string& text) {
    // A set, so order and repetition do not count: "Got {1} of {0}" gives {0, 1}, and "{0}\n{0}"
    // gives just {0}. Translations may therefore move their placeholders around.
    std::set<int> found;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        size_t end = open + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        // At least one digit has to follow the brace, then '}' or ':'. This skips "{}" and
        // "{name}", and it keeps std::stoi from being given an empty string, on which it throws.
        if (end > open + 1 && end < text.size() && (text[end] == '}' || text[end] == ':')) {
            found.insert(std::stoi(text.substr(open + 1, end - open - 1)));
        }
    }
    return found;
}

// Splits at every comma and keeps empty fields: "a,,b" gives three, and an empty row gives one
// empty field. There is no quoting, so a comma inside a text would shift the fields after it.
std::vector<std::string> SplitRow(const std::string& row) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = row.find(',', start);
        fields.push_back(row.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

/// The Korean texts of the title data's rows by their string-table key ("title.Kiosk.name").
std::map<std::string, std::string> TitleDataTexts() {
    std::map<std::string, std::string> texts;
    std::optional<nlohmann::json> data = engine::Resources::LoadJson("TitleData/TitleData");
    // On a failed load the map comes back empty, and the size check in the caller then fails as
    // well.
    EXPECT_TRUE(data.has_value());
    if (!data) {
        return texts;
    }
    for (const auto& [key, value] : data->items()) {
        if (!value.is_string()) {
            continue;
        }
        const std::vector<std::string> f = SplitRow(value.get<std::string>());
        // Cart skills are known by an exact name from the list in Labels, the other two kinds by
        // the prefix of their key. Rows that are none of these are passed over.
        const bool cart = std::find(Labels::CartSkillNames.begin(), Labels::CartSkillNames.end(), key) !=
                          Labels::CartSkillNames.end();
        const bool repair = key.rfind("TitleSkill_", 0) == 0;
        const bool guest = key.rfind("Guest_", 0) == 0;
        // Name, description and tip are fields 2 to 4, so a cart row needs five. A shorter row
        // adds nothing and shows up as a wrong total in
        // EveryKeyHasBothLanguagesWithTheSamePlaceholders.
        if (cart && f.size() >= 5) {
            texts["title." + key + ".name"] = f[2];
            texts["title." + key + ".description"] = f[3];
            texts["title." + key + ".tip"] = f[4];
        } else if (repair && f.size() >= 4) {
            texts["title." + key + ".name"] = f[2];
            texts["title." + key + ".description"] = f[3];
        } else if (guest && f.size() >= 2) {
            // A guest's row starts with its texts, so the name is field 0 and the script field 1.
            texts["title." + key + ".name"] = f[0];
            texts["title." + key + ".script"] = f[1];
        }
    }
    return texts;
}

class StringTablesTest : public test::GameTest {};

// Works in both directions, since a walk through one table alone would miss keys that only the
// other one has.
TEST_F(StringTablesTest, EveryKeyHasBothLanguagesWithTheSamePlaceholders) {
    const std::vector<std::string> korean = strings::Keys(Language::Korean);
    const std::vector<std::string> english = strings::Keys(Language::English);
    ASSERT_FALSE(korean.empty());
    const std::set<std::string> koreanSet(korean.begin(), korean.end());
    const std::map<std::string, std::string> title = TitleDataTexts();
    // 45 cart skills with three texts each, 16 repair skills with two and 12 guests with two: 135
    // + 32 + 24 = 191. A new row in the title data changes this sum.
    ASSERT_EQ(title.size(), (45 * 3 + 16 * 2 + 12 * 2)) << "the title data's rows were not all read";

    for (const std::string& key : korean) {
        SCOPED_TRACE(key);
        const std::string* en = strings::Find(Language::English, key);
        // An ASSERT, because the pointer is dereferenced just below; the test ends at the first
        // key without English.
        ASSERT_NE(en, nullptr) << "no English text";
        EXPECT_FALSE(en->empty());
        EXPECT_EQ(Placeholders(*en), Placeholders(*strings::Find(Language::Korean, key)));
    }
    for (const std::string& key : english) {
        SCOPED_TRACE(key);
        // These keys have their Korean side in the title data, so the row is what they are
        // compared with.
        if (key.rfind("title.", 0) == 0) {
            // Title-data rows: the Korean text is the service's own.
            auto row = title.find(key);
            ASSERT_NE(row, title.end()) << "names no row of the title data";
            EXPECT_EQ(Placeholders(*strings::Find(Language::English, key)), Placeholders(row->second));
        } else {
            EXPECT_TRUE(koreanSet.count(key)) << "no Korean text";
        }
    }
    // The way back: a row of the title data that was never translated is found only here.
    for (const auto& [key, korean] : title) {
        EXPECT_NE(strings::Find(Language::English, key), nullptr) << key << " has no English text";
    }
}

// Tests the checker itself, because a Placeholders that found nothing would let every comparison
// of the tables pass.
TEST_F(StringTablesTest, PlaceholderCheckSeesAMissingOrExtraNumber) {
    EXPECT_EQ(Placeholders("붕어금화 {0:N0}개를 획득했습니다."), (std::set<int>{0}));
    EXPECT_EQ(Placeholders("Got {1} of {0}"), (std::set<int>{0, 1}));
    EXPECT_NE(Placeholders("Gold"), Placeholders("Gold {0}"));
    // Both texts have two placeholders, but the numbers differ, {0, 1} against {0}; counting them
    // would miss it.
    EXPECT_NE(Placeholders("{0}\n{1}"), Placeholders("{0}\n{0}"));
}

TEST_F(StringTablesTest, LookupFallsBackToKoreanThenToTheKey) {
    strings::SetLanguage(Language::English);
    EXPECT_EQ(Tr("common.ok"), "OK");
    // The number is grouped by the format in the text, so 1234 comes out as 1,234.
    EXPECT_EQ(TrF("alarm.reward_gold", 1234), "Got 1,234 gold.");
    // A key that no table knows comes back as its own text, and the log names it, so the gap can
    // be seen on the screen and in the log.
    EXPECT_EQ(Tr("no.such.key"), "no.such.key");
    EXPECT_TRUE(log().Contains("no.such.key"));
    strings::SetLanguage(Language::Korean);
    EXPECT_EQ(Tr("common.ok"), "확인");
}

TEST_F(StringTablesTest, LanguageComesFromThePreferenceElseTheLocale) {
    EXPECT_EQ(strings::FromLocale("en_US.UTF-8"), Language::English);
    EXPECT_EQ(strings::FromLocale("ko_KR.UTF-8"), Language::Korean);
    // Only an English locale selects English; the bare "C" locale and a language without a table
    // both end at Korean.
    EXPECT_EQ(strings::FromLocale("C"), Language::Korean);
    EXPECT_EQ(strings::FromLocale("de_DE"), Language::Korean);
    // Written straight into the preferences, as an earlier run would have left it. ChooseLanguage
    // below has to store the same kind of short code, "ko", which PreferredLanguage then reads
    // back.
    engine::PlayerPrefs::SetString("Language", "en");
    EXPECT_EQ(strings::PreferredLanguage(), Language::English);
    strings::ChooseLanguage(Language::Korean);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "ko");
    EXPECT_EQ(strings::PreferredLanguage(), Language::Korean);
}

// A text whose content the view has set itself no longer follows its key; otherwise a change of
// language would wipe out what the view wrote.
TEST_F(StringTablesTest, SwitchingLanguageRewritesKeyedTextsButNotTheOnesAViewWrote) {
    engine::GameObject* pause = Instantiate("UI/Popup/Popup_Pause");
    ASSERT_NE(pause, nullptr);
    engine::Text* title = Find("Popup_Pause/Panel/Text_Title")->GetComponent<engine::Text>();
    engine::Text* resume = Find("Popup_Pause/Panel/Btn_Exit/Label")->GetComponent<engine::Text>();
    EXPECT_EQ(title->text(), "일시정지");
    // The label has a key of its own in the template, so this write is what takes it out of the
    // language switch.
    resume->SetText("written by the view");
    strings::SetLanguage(Language::English);
    EXPECT_EQ(title->text(), "Paused");
    EXPECT_EQ(resume->text(), "written by the view");
    engine::GameObject::DestroyImmediate(pause);
}

/// Every keyed text of every template, laid out with the real fonts in each language at each text
/// size, and the code's texts in the boxes they are shown in.
class StringFitTest : public test::GameTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(screen.Open("strings")); }
    void TearDown() override {
        // The objects go before the screen is closed, so none of them outlives what it was drawn
        // with. This also clears a stage that a failed ASSERT left standing.
        engine::World::Get().Reset();
        screen.Close();
    }

    /// A copy of the template on a canvas of the reference size, placed as the UI manager shows it
    /// (screens, popups and effects fill the canvas), with its layouts built.
    engine::GameObject* Show(const std::string& path) {
        // Needs a path that starts with "Prefabs/UI/", the part cut off below to find the kind of
        // template. Returns null, with a failure recorded, when the template cannot be loaded.
        // Each call needs a Hide before the next, because `stage` remembers a single stage.
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        EXPECT_NE(t, nullptr) << path;
        if (!t) {
            return nullptr;
        }
        stage = engine::GameObject::Create("@Stage");
        stage->AddComponent<engine::Canvas>();
        stage->AddComponent<engine::CanvasScaler>();
        engine::GameObject* copy = t->Instantiate(stage->transform());
        const std::string under = path.substr(std::string("Prefabs/UI/").size());
        // "Prefabs/UI/Popup/Popup_Pause" becomes "Popup/Popup_Pause" and is stretched. Templates
        // from other folders, such as SubItem, keep the size they were given.
        if (copy && (under.rfind("Popup/", 0) == 0 || under.rfind("Scene/", 0) == 0 ||
                     under.rfind("Effect/", 0) == 0)) {
            engine::RectTransform* rt = copy->transform();
            // Anchors in opposite corners with a size delta of zero make the rectangle exactly as
            // large as the canvas.
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({0, 0});
            rt->SetAnchoredPosition({0, 0});
        }
        // One frame builds the layouts; until then the rectangles that Overflow reads are not the
        // final ones.
        Step();
        return copy;
    }
    void Hide() {
        if (stage) {
            // Destroyed at once instead of at the end of a frame, so the old copy is gone before
            // the next one is laid out.
            engine::GameObject::DestroyImmediate(stage);
            stage = nullptr;
        }
    }

    /// Why `text` does not fit its box, or empty. A text that may run past its box sideways
    /// (horizontalOverflow Overflow, a centred label) is held to its box's height only.
    static std::string Overflow(const engine::Text& text) {
        const engine::Rect box = text.transform()->rect();
        // The text's own settings are copied, so the measured layout breaks its lines where the
        // drawn one does.
        engine::Text::Settings s;
        s.font = text.font();
        s.size = text.EffectiveFontSize();
        s.richText = text.supportRichText();
        s.lineSpacing = text.lineSpacing();
        s.alignment = text.alignment();
        engine::TextLayout layout;
        const bool wraps = text.horizontalOverflow() == engine::HorizontalWrapMode::Wrap;
        // A width of −1 means no limit, so a text that may run over its sides stays on one line
        // unless it has line breaks of its own.
        engine::Text::LayoutText(text.text(), s, wraps ? box.width : -1, box, layout);
        // Forgives a pixel and a half, so that rounding in the measured sizes is not reported as a
        // misfit.
        const float slack = 1.5f;
        if (layout.height > box.height + slack) {
            return "needs " + std::to_string(static_cast<int>(layout.height)) + " px of height, has " +
                   std::to_string(static_cast<int>(box.height));
        }
        // Wrapping does not rule out a line that is too wide, for instance a single long word.
        // Height is checked first, so a text that breaks both limits is reported for its height.
        if (wraps && layout.width > box.width + slack) {
            return "needs " + std::to_string(static_cast<int>(layout.width)) + " px of width, has " +
                   std::to_string(static_cast<int>(box.width));
        }
        return {};
    }

    test::ReferenceScreen screen;
    engine::GameObject* stage = nullptr;
};

// Lists the templates in the form LoadTemplate takes: a path below the asset root without its
// extension, such as "Prefabs/UI/Popup/Popup_Pause".
std::vector<std::string> UiTemplates() {
    std::vector<std::string> out;
    const fs::path root = engine::Paths::AssetRoot() / "Prefabs/UI";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".json") {
            fs::path rel = fs::relative(entry.path(), engine::Paths::AssetRoot());
            rel.replace_extension();
            // generic_string writes forward slashes on every platform, which the prefix checks in
            // Show depend on.
            out.push_back(rel.generic_string());
        }
    }
    // A directory is read in no fixed order; sorting makes failures come out in the same order on
    // each run.
    std::sort(out.begin(), out.end());
    return out;
}

/// An object of a copy by its name (and its parent's, when given), searched depth first.
engine::GameObject* FindNamed(engine::GameObject* root, std::string_view name, std::string_view parent = {}) {
    // Only objects below `root` can be found, never `root` itself. The parent's name is compared
    // with the direct parent, which is `root` at each level of the recursion.
    for (int i = 0; i < root->transform()->childCount(); ++i) {
        engine::GameObject* child = root->transform()->GetChild(i)->gameObject();
        if (child->name() == name && (parent.empty() || root->name() == parent)) {
            return child;
        }
        if (engine::GameObject* found = FindNamed(child, name, parent)) {
            return found;
        }
    }
    return nullptr;
}

/// Where the code shows a text: the template, the text's object (and its parent's name, to tell
/// two of one name apart).
struct Box {
    const char* templatePath;
    const char* object;
    // Empty accepts any parent, which is enough where the object's name occurs once in its
    // template.
    const char* parent = "";
};

/// The texts the code writes, each with the box it is written into and made as the code makes it
/// (the largest numbers a day sees in place of its placeholders).
std::vector<std::pair<std::string, Box>> CodeTexts() {
    // The longest of the day's messages stands for all of them in the receipt's notices. Length is
    // counted in UTF-8 bytes, which approximates width among texts of one language. It is chosen
    // anew on each call, because the longest key can differ between languages.
    const std::string longestDayMessage = [] {
        std::string longest;
        for (const char* key : {"day.no_answer", "day.no_gas", "day.payout_refused", "day.balance_limit",
                                "day.triple_unconfirmed", "day.already_settled", "day.open_day_left",
                                "day.refused", "day.nothing_to_settle"}) {
            if (Tr(key).size() > longest.size()) {
                longest = Tr(key);
            }
        }
        return longest;
    }();
    std::vector<std::pair<std::string, Box>> out;
    auto add = [&](std::string text, Box box) { out.emplace_back(std::move(text), box); };
    // The Korean keys serve for both languages, as another test holds the two tables to the same
    // keys. Tr and TrF give the current language, so the caller has to set that before this runs.
    for (const std::string& key : strings::Keys(Language::Korean)) {
        if (key.rfind("tutorial.", 0) == 0) {
            add(Tr(key), {"Prefabs/UI/Tutorial/Tutorial_Speech", "Text_Script"});
        } else if (key.rfind("alarm.", 0) == 0) {
            add(TrF(key, 99999), {"Prefabs/UI/SubItem/Alarm", "Text_Alarm"});
        } else if (key.rfind("error.", 0) == 0 || key.rfind("backend.", 0) == 0 ||
                   key == "internet.default") {
            // An error is shown inside the sentence that offers another try, so it is the combined
            // text that has to fit.
            add(TrF("backend.try_again", Tr(key)), {"Prefabs/UI/Popup/Popup_Internet", "Text_Message"});
        } else if (key.rfind("loading.", 0) == 0) {
            add(TrF(key, std::string("guest-1234567890")),
                {"Prefabs/UI/Scene/Scene_LoadingTitle", "Text_Loading"});
        } else if (key.rfind("advert.", 0) == 0 && key != "advert.tag" && key != "advert.tag_rewarded" &&
                   key != "advert.stop") {
            add(TrF(key, 30), {"Prefabs/UI/Advert/AdvertOverlay", "Text_Hint"});
        }
    }
    for (const std::string& key : strings::Keys(Language::Korean)) {
        // The shop's advert misses: a banner, and the box's own line.
        if (key.rfind("shop.advert_miss.", 0) == 0) {
            // A wait of 59 minutes and 59 seconds has two digits in both places, the widest that
            // form gets.
            add(TrF(key, TrF("time.minutes_seconds", 59, 59)), {"Prefabs/UI/SubItem/Alarm", "Text_Alarm"});
        } else if (key.rfind("shop.advert_label.", 0) == 0) {
            add(Tr(key), {"Prefabs/UI/SubItem/Shop_ADBox", "Text_Label"});
        }
    }
    add(Tr("hud.warning_guest"), {"Prefabs/UI/Layout/GameScreen", "Text_Warning"});
    add(Tr("hud.warning_burn"), {"Prefabs/UI/Layout/GameScreen", "Text_Warning"});
    add(TrF("hud.heat", 100.0f), {"Prefabs/UI/Layout/GameScreen", "Text_GasValue"});
    add(TrF("price.excellent", 100), {"Prefabs/UI/Popup/Popup_PriceTable", "Text_BurnExcellent"});
    add(TrF("price.double", 100), {"Prefabs/UI/Popup/Popup_PriceTable", "Text_BurnDouble"});
    add(TrF("price.instant", 100), {"Prefabs/UI/Popup/Popup_PriceTable", "Text_BurnSuccess"});
    add(TrF("price.bonus", 9999), {"Prefabs/UI/Popup/Popup_PriceTable", "Text_BurnTotalPrice"});
    for (const char* row : {"receipt.open_time", "receipt.guests", "receipt.served", "receipt.failed",
                            "receipt.clearance", "receipt.bonus", "receipt.total"}) {
        // The view joins label and count in one text, so they are measured together and not one by
        // one.
        add(Tr(row) + TrF("receipt.count", 999), {"Prefabs/UI/SubItem/ReceiptList", "Text_Type"});
    }
    // The sales row can carry the boost mark after its count, which makes it longer than the rows
    // above.
    add(Tr("receipt.sales") + TrF("receipt.count", 999) + Tr("receipt.boost"),
        {"Prefabs/UI/SubItem/ReceiptList", "Text_Type"});
    add(TrF("receipt.refused", longestDayMessage), {"Prefabs/UI/Popup/Popup_Receipt", "Text_Notice"});
    add(TrF("receipt.unsettled", longestDayMessage), {"Prefabs/UI/Popup/Popup_Receipt", "Text_Notice"});
    add(Tr("receipt.to_lobby"), {"Prefabs/UI/Popup/Popup_Receipt", "Text_Retry"});
    add(Tr("common.retry"), {"Prefabs/UI/Popup/Popup_Receipt", "Text_Retry"});
    add(Tr("continue.offer"), {"Prefabs/UI/Popup/Popup_Continue", "Text_Message"});
    add(Tr("continue.confirm"), {"Prefabs/UI/Popup/Popup_Continue", "Text_Message"});
    add(Tr("continue.enter"), {"Prefabs/UI/Popup/Popup_Continue", "Text_Enter"});
    add(Tr("common.back"), {"Prefabs/UI/Popup/Popup_Continue", "Text_Enter"});
    add(Tr("stand.thirty_left"), {"Prefabs/UI/Effect/Effect_TimeLimit", "Text_WarningTime"});
    add(Tr("stand.rush"), {"Prefabs/UI/Effect/Effect_TimeLimit", "Text_WarningTime"});
    add(Tr("stand.closing"), {"Prefabs/UI/Effect/Effect_TimeLimit", "Text_WarningTime"});
    add(TrF("stand.time_bonus", 99.5f), {"Prefabs/UI/SubItem/TimeBonus", "Text_TimeBonus"});
    add(TrF("stand.time_penalty", 99.5f), {"Prefabs/UI/SubItem/TimeBonus", "Text_TimeBonus"});
    add(TrF("shop.uses_left", 99), {"Prefabs/UI/SubItem/TradeBox", "Text_Count"});
    add(Tr("shop.free_charge"), {"Prefabs/UI/SubItem/TradeBox", "Text_Price"});
    add(TrF("shop.daily_gold", 99999), {"Prefabs/UI/SubItem/Shop_DailyBox", "Text_DailyGold"});
    add(TrF("shop.daily_gem", 99999), {"Prefabs/UI/SubItem/Shop_DailyBox", "Text_DailyGem"});
    add(TrF("shop.daily_gas", 99999), {"Prefabs/UI/SubItem/Shop_DailyBox", "Text_DailyGas"});
    add(Tr("shop.daily_taken"), {"Prefabs/UI/SubItem/Shop_DailyBox", "Text_Label"});
    add(Tr("advert.tag_rewarded"), {"Prefabs/UI/Advert/AdvertOverlay", "Text_Tag"});
    add(Tr("advert.stop"), {"Prefabs/UI/Advert/AdvertOverlay", "Text_Close"});
    add(TrF("select.refresh", 1), {"Prefabs/UI/Popup/Popup_Select", "Text_Refresh"});
    add(TrF("options.version", std::string("10.10.10")),
        {"Prefabs/UI/Popup/Popup_Option", "Text_AppVersion"});
    add(TrF("version.request", std::string("10.10.10"), std::string("10.10.9")),
        {"Prefabs/UI/Popup/Popup_RequestVersion", "Text_RequestVersion"});
    add(Tr("account.error"), {"Prefabs/UI/Popup/Popup_Account", "Text_SignInError"});
    for (const char* box : {"Gold", "Gem"}) {
        // The shop's keys are built from the box's name: "Gold" gives "Shop_ADBox_Gold.title" and
        // "Shop_ADBox_Gold.description".
        const std::string name = std::string("Shop_ADBox_") + box;
        add(Tr(name + ".title"), {"Prefabs/UI/SubItem/Shop_ADBox", "Text_Title"});
        add(TrF(name + ".description", 999999, 999999),
            {"Prefabs/UI/SubItem/Shop_ADBox", "Text_Description"});
    }
    add(Tr("Shop_DailyBox.title"), {"Prefabs/UI/SubItem/Shop_DailyBox", "Text_Title"});
    return out;
}

/// The title data's texts as the views show them, in the current language (the Korean ones are the
/// service's own), with the largest powers in place of their placeholders.
std::vector<std::pair<std::string, Box>> TitleTexts(const std::map<std::string, std::string>& korean) {
    std::vector<std::pair<std::string, Box>> out;
    for (const auto& [key, own] : korean) {
        const std::string* english = strings::Find(Language::English, key);
        // Falls back to the row's Korean text when the table has no English one, so a missing
        // translation is reported by the table test and not here.
        std::string text = strings::Current() == Language::English && english ? *english : own;
        // The title data writes a line break as a backslash followed by an n. It has to become a
        // real one before measuring, or a text of two lines would be measured as one.
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) {
            text.replace(at, 2, "\n");
        }
        const bool guest = key.rfind("title.Guest_", 0) == 0;
        const bool repair = key.rfind("title.TitleSkill_", 0) == 0;
        // The part after the last dot: "title.Guest_3.script" gives "script".
        const std::string field = key.substr(key.rfind('.') + 1);
        // Fills up to two placeholders, and 99.5 gives each of them two digits and a decimal.
        text = engine::Format(text, 99.5f, 99.5f);
        if (guest && field == "name") {
            // The speech bubble puts the arrow in front of the name, so its width counts too.
            out.emplace_back("▶  " + text, Box{"Prefabs/UI/SubItem/Speech", "Text_Name"});
        } else if (guest) {
            out.emplace_back(text, Box{"Prefabs/UI/SubItem/Speech", "Text_Order"});
        } else if (repair && field == "name") {
            out.emplace_back(text, Box{"Prefabs/UI/SubItem/DescriptionGroup", "Text_Name"});
        } else if (repair) {
            // The description is shown with the highest value and its unit behind it, so the whole
            // line is measured.
            out.emplace_back(text + TrF("repair.max", 99.5f, Tr("repair.unit_seconds")),
                             Box{"Prefabs/UI/SubItem/DescriptionGroup", "Text_Description"});
        } else if (field == "name") {
            out.emplace_back(text, Box{"Prefabs/UI/Popup/Popup_Select", "Text_SelectName"});
        } else if (field == "description") {
            out.emplace_back(text, Box{"Prefabs/UI/Popup/Popup_Select", "Text_SelectDescriptionText"});
        } else {
            out.emplace_back(text, Box{"Prefabs/UI/Popup/Popup_Select", "Text_Tooltip"});
        }
    }
    return out;
}

TEST_F(StringFitTest, EveryTextTheCodeWritesFitsTheBoxItIsShownIn) {
    const std::map<std::string, std::string> title = TitleDataTexts();
    for (Language language : strings::All()) {
        // Has to come before CodeTexts and TitleTexts, which build their strings in the current
        // language.
        strings::SetLanguage(language);
        std::vector<std::pair<std::string, Box>> texts = CodeTexts();
        for (auto& shown : TitleTexts(title)) {
            texts.push_back(std::move(shown));
        }
        for (int percent : reading::kTextSizes) {
            // A percentage becomes a factor, 100 → 1.0. It is set before Show so that the copy is
            // laid out at this size from the start.
            engine::SetTextScale(static_cast<float>(percent) / 100.f);
            for (const auto& [shown, box] : texts) {
                // Each text gets a fresh copy, so no layout left by the previous text can affect
                // it.
                engine::GameObject* copy = Show(box.templatePath);
                ASSERT_NE(copy, nullptr) << box.templatePath;
                engine::GameObject* object = FindNamed(copy, box.object, box.parent);
                engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
                ASSERT_NE(text, nullptr) << box.templatePath << " has no text " << box.object;
                text->SetText(shown);
                // Lays the copy out again, because the new text may have changed the size of its
                // box.
                Step();
                const std::string why = Overflow(*text);
                // An EXPECT, so one run lists all the misfits; the ASSERTs above are for a missing
                // object, with which the loop cannot go on.
                EXPECT_TRUE(why.empty())
                    << box.templatePath << "/" << box.object << " " << strings::Code(language) << " "
                    << percent << "%: \"" << shown << "\" " << why;
                Hide();
            }
        }
    }
}

// Measures the texts the templates bring along, in the wording their keys give in the current
// language. Texts that the code writes later are covered by the test above.
TEST_F(StringFitTest, EveryTemplateTextFitsItsBoxInBothLanguagesAtEverySize) {
    const std::vector<std::string> templates = UiTemplates();
    ASSERT_FALSE(templates.empty());
    for (Language language : strings::All()) {
        strings::SetLanguage(language);
        for (int percent : reading::kTextSizes) {
            engine::SetTextScale(static_cast<float>(percent) / 100.f);
            for (const std::string& path : templates) {
                engine::GameObject* copy = Show(path);
                ASSERT_NE(copy, nullptr) << path;
                std::vector<LocalizedText*> keyedTexts;
                // `true` takes in inactive objects too, so texts that are hidden at first are also
                // measured.
                copy->GetComponentsInChildren<LocalizedText>(keyedTexts, true);
                for (LocalizedText* keyed : keyedTexts) {
                    engine::Text* text = keyed->target();
                    ASSERT_NE(text, nullptr)
                        << path << ": " << keyed->key() << " is on an object without a text";
                    const std::string why = Overflow(*text);
                    EXPECT_TRUE(why.empty())
                        << path << " " << strings::Code(language) << " " << percent << "%: " << keyed->key()
                        << " \"" << text->text() << "\" " << why;
                }
                Hide();
            }
        }
    }
}

// Reads the JSON files directly instead of making objects from them, because a live LocalizedText
// would already have put the table's text in place of the written one.
TEST_F(StringTablesTest, TemplatesKeepTheKoreanTextOfTheirKey) {
    // A template shows its Korean text as it is written; the table must say the same, or a change
    // made in one place would not show in the other.
    int keyed = 0;
    // A std::function, because the lambda calls itself for the children and needs a name to do so.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& object,
                                                                              const std::string& file) {
        if (auto components = object.find("components"); components != object.end()) {
            std::string key;
            // A pass of its own to find the key, since the LocalizedText may be listed after the
            // text it belongs to.
            for (const nlohmann::json& c : *components) {
                if (c.value("type", "") == "LocalizedText") {
                    key = c.value("key", "");
                }
            }
            for (const nlohmann::json& c : *components) {
                // A view's own text settings name their keys beside them ("title", "titleKey").
                for (const char* setting : {"title", "description"}) {
                    // For the setting "title" this reads "titleKey". A missing entry gives an
                    // empty string, and the setting is then passed over.
                    const std::string keyOfSetting = c.value(std::string(setting) + "Key", "");
                    if (!keyOfSetting.empty()) {
                        ++keyed;
                        const std::string* korean = strings::Find(Language::Korean, keyOfSetting);
                        // Inside the lambda an ASSERT leaves only the current call: the rest of
                        // this object and its children are skipped, and the walk goes on with the
                        // next object.
                        ASSERT_NE(korean, nullptr) << file << ": no Korean text for " << keyOfSetting;
                        EXPECT_EQ(c.value(setting, ""), *korean) << file << ": " << keyOfSetting;
                    }
                }
            }
            for (const nlohmann::json& c : *components) {
                const std::string type = c.value("type", "");
                // Both kinds of text component keep their wording under "text", so one comparison
                // serves for both.
                if (!key.empty() && (type == "Text" || type == "ExtensionText")) {
                    ++keyed;
                    const std::string* korean = strings::Find(Language::Korean, key);
                    ASSERT_NE(korean, nullptr) << file << ": no Korean text for " << key;
                    EXPECT_EQ(c.value("text", ""), *korean) << file << ": " << key;
                }
            }
        }
        if (auto children = object.find("children"); children != object.end()) {
            for (const nlohmann::json& child : *children) {
                walk(child, file);
            }
        }
    };
    // Starts from the source tree and takes in all prefabs, not only those below UI.
    const fs::path root = fs::path(BUNGEO_SOURCE_DIR) / "assets/Prefabs";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".json") {
            std::ifstream in(entry.path());
            // parse throws on malformed JSON, so a broken template also fails this test.
            walk(nlohmann::json::parse(in), entry.path().filename().string());
        }
    }
    EXPECT_GT(keyed, 0);  // the walk found the keyed texts at all
}

}  // namespace
