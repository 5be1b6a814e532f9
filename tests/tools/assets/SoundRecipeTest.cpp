/*
 * Tests how sound recipes are read: note names become frequencies, and score text becomes a flat
 * list of notes with times in seconds. Recipes are written to a temporary file and loaded from
 * there, so the JSON parsing and the file name in error messages are covered too. Faulty recipes
 * must throw a CookError that names both the problem and the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/tools/assets/TempDir.h"
#include "tools/cook/CookError.h"
#include "tools/cook/SoundRecipe.h"

namespace {

// The file name is fixed because the rejection test looks for it in the error text. The stream
// closes at the end of its statement, before Load opens the file.
cook::SoundRecipe LoadText(const TempDir& dir, const std::string& text) {
    const auto file = dir.Path() / "Test.sound.json";
    std::ofstream(file) << text;
    return cook::SoundRecipe::Load(file);
}

}  // namespace

TEST(SoundRecipe, NoteNamesFollowEqualTemperament) {
    // Each semitone is a factor of 2^(1/12) from A4 = 440. C4 lies nine semitones below, 440 *
    // 2^(-9/12) = 261.626; A#4 and Bb4 are the same step up and must agree.
    const struct {
        const char* name;
        double hz;
    } cases[] = {{"A4", 440.0},    {"A5", 880.0},  {"C4", 261.626}, {"A#4", 466.164},
                 {"Bb4", 466.164}, {"E2", 82.407}, {"C8", 4186.009}};
    for (const auto& c : cases) {
        EXPECT_NEAR(cook::NoteFrequency(c.name), c.hz, 0.01) << c.name;
    }
    // In turn: no such letter, no octave, octave too high, a sharp without octave, lower case, and
    // trailing text.
    for (const char* bad : {"H4", "A", "A9", "A#", "a4", "C#4x"}) {
        EXPECT_THROW(cook::NoteFrequency(bad), cook::CookError) << bad;
    }
}

TEST(SoundRecipe, ScoresExpandToTimedNotes) {
    TempDir dir;
    const auto recipe = LoadText(dir, R"({
        "bpm": 120, "bars": 1,
        "voices": { "a": {}, "b": { "freq": 100 } },
        "patterns": { "hit": "x/0.5 r/0.5" },
        "tracks": [
            { "voice": "a", "gate": 0.5, "score": "C4/1 | r/0.5 E4+G4/0.5!0.5" },
            { "voice": "b", "start": 2, "score": "@hit*2" }
        ]
    })");
    // At 120 bpm a beat lasts 0.5 s, so one bar of four beats gives 2 seconds.
    EXPECT_DOUBLE_EQ(recipe.length, 2.0);
    ASSERT_EQ(recipe.notes.size(), 5u);
    struct Expected {
        size_t voice;
        double at, gate, freq, amp;
    };
    // C4/1 lasts 0.5 s and gate 0.5 halves it to 0.25. The bar line takes no time; the rest moves
    // the chord to 0.75, where E4 and G4 share start, gate and the amplitude after the '!'. The
    // second track starts at beat 2, which is 1.0 s, and repeats a one-beat pattern, so its hits
    // are 0.5 s apart. It sets no gate, and 0.225 is 0.9 of the 0.25 s step. An x leaves the
    // note's freq at 0 although voice b has 100.
    const Expected expected[] = {
        {0, 0.0, 0.25, 261.626, 1.0}, {0, 0.75, 0.125, 329.628, 0.5}, {0, 0.75, 0.125, 391.995, 0.5},
        {1, 1.0, 0.225, 0.0, 1.0},    {1, 1.5, 0.225, 0.0, 1.0},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recipe.notes[i].voice, expected[i].voice);
        EXPECT_NEAR(recipe.notes[i].at, expected[i].at, 1e-9);
        EXPECT_NEAR(recipe.notes[i].gate, expected[i].gate, 1e-9);
        EXPECT_NEAR(recipe.notes[i].freq, expected[i].freq, 0.01);
        EXPECT_NEAR(recipe.notes[i].amp, expected[i].amp, 1e-9);
    }
}

TEST(SoundRecipe, RejectsBadRecipesNamingTheProblem) {
    const struct {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"malformed", R"({"length": )", "malformed JSON"},
        {"no length", R"({"voices": {"a": {}}, "notes": [{"voice": "a"}]})", "length"},
        {"no voices", R"({"length": 1, "notes": []})", "voices"},
        {"no notes", R"({"length": 1, "voices": {"a": {}}})", "no notes"},
        {"unknown voice", R"({"length": 1, "voices": {"a": {}}, "notes": [{"voice": "b"}]})",
         "unknown voice \"b\""},
        {"unknown wave", R"({"length": 1, "voices": {"a": {"wave": "organ"}}, "notes": [{"voice": "a"}]})",
         "unknown wave"},
        {"negative time", R"({"length": 1, "voices": {"a": {"decay": -1}}, "notes": [{"voice": "a"}]})",
         "decay"},
        {"bad rate", R"({"rate": 8000, "length": 1, "voices": {"a": {}}, "notes": [{"voice": "a"}]})",
         "rate"},
        {"peak at full scale",
         R"({"peak": 1.0, "length": 1, "voices": {"a": {}}, "notes": [{"voice": "a"}]})", "peak"},
        {"runaway echo",
         R"({"length": 1, "echo": {"delay": 0.1, "feedback": 1.2}, "voices": {"a": {}}, "notes": [{"voice": "a"}]})",
         "feedback"},
        {"partials on a square",
         R"({"length": 1, "voices": {"a": {"wave": "square", "partials": [[1, 1]]}}, "notes": [{"voice": "a"}]})",
         "sine"},
        {"bad token", R"({"length": 1, "voices": {"a": {}}, "tracks": [{"voice": "a", "score": "C4"}]})",
         "PITCH/BEATS"},
        {"bad note", R"({"length": 1, "voices": {"a": {}}, "tracks": [{"voice": "a", "score": "Q4/1"}]})",
         "bad note name"},
        {"bad length", R"({"length": 1, "voices": {"a": {}}, "tracks": [{"voice": "a", "score": "C4/x"}]})",
         "bad number"},
        {"unknown pattern",
         R"({"length": 1, "voices": {"a": {}}, "tracks": [{"voice": "a", "score": "@nope"}]})",
         "unknown pattern"},
        {"self-referring pattern",
         R"({"length": 1, "voices": {"a": {}}, "patterns": {"p": "@p"}, "tracks": [{"voice": "a", "score": "@p"}]})",
         "nest too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        try {
            // The returned recipe is dropped; what counts is that loading throws.
            LoadText(dir, c.text);
            ADD_FAILURE() << "no error";
        } catch (const cook::CookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Test.sound.json"), std::string::npos) << e.what();
        }
    }
}
