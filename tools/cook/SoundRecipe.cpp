/*
 * Turns a JSON sound description into a checked SoundRecipe whose scores are already unrolled into
 * timed notes. Load takes the global settings first, then the voices, then the pattern texts, and
 * last the notes and tracks. That order matters: notes store an index into the voice list, and
 * tracks need the tempo, the voices and the patterns. The small field readers share one Context,
 * which puts the file path in front of their messages, and a bad value stops the load with a
 * CookError instead of being corrected.
 */
#include "tools/cook/SoundRecipe.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/cook/CookError.h"

namespace cook {

namespace {

using nlohmann::json;

// Handed down through the parsing helpers so that a message reads as path, then place, then
// problem, such as `<path>: voice "lead": "duty" must be a number`.
struct Context {
    std::filesystem::path file;
    std::string Where(const std::string& what) const { return file.string() + ": " + what; }
};

// The fallback applies only when the key is absent. A key that is present with another type, null
// included, is an error, so a mistyped value cannot quietly turn into the default.
double Number(const Context& ctx, const json& obj, const char* key, double fallback,
              const std::string& where) {
    if (!obj.contains(key)) {
        return fallback;
    }
    if (!obj[key].is_number()) {
        throw CookError(ctx.Where(where + ": \"" + key + "\" must be a number"));
    }
    return obj[key].get<double>();
}

double NonNegative(const Context& ctx, const json& obj, const char* key, double fallback,
                   const std::string& where) {
    const double v = Number(ctx, obj, key, fallback, where);
    // Written as a negated comparison so that NaN, which compares false with everything, would
    // fail as well.
    if (!(v >= 0.0)) {
        throw CookError(ctx.Where(where + ": \"" + key + "\" must be >= 0"));
    }
    return v;
}

// The lookup is exact and case-sensitive, so "Sine" is refused while "sine" is found.
Wave ParseWave(const Context& ctx, const std::string& name, const std::string& where) {
    static const std::map<std::string, Wave> waves{
        {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"square", Wave::Square},  {"saw", Wave::Saw},
        {"pulse", Wave::Pulse}, {"noise", Wave::Noise},       {"crackle", Wave::Crackle}};
    auto it = waves.find(name);
    if (it == waves.end()) {
        throw CookError(ctx.Where(where + ": unknown wave \"" + name + "\""));
    }
    return it->second;
}

// A "note" name wins over "freq" when both are given, and the fallback is used only when neither
// is. Zero is accepted because a note event uses it to mean the voice's own frequency.
double FrequencyField(const Context& ctx, const json& obj, double fallback, const std::string& where) {
    if (obj.contains("note")) {
        if (!obj["note"].is_string()) {
            throw CookError(ctx.Where(where + ": \"note\" must be a note name"));
        }
        try {
            return NoteFrequency(obj["note"].get<std::string>());
        } catch (const CookError& e) {
            // NoteFrequency knows only the name it was given, so its message is wrapped here to
            // add the file and the place.
            throw CookError(ctx.Where(where + ": " + e.what()));
        }
    }
    const double f = Number(ctx, obj, "freq", fallback, where);
    if (!(f >= 0.0)) {
        throw CookError(ctx.Where(where + ": \"freq\" must be >= 0"));
    }
    return f;
}

// Starts from a default Voice and passes each field's current value as the fallback, so the
// defaults are kept in the struct alone. A new field needs its default there and one line here.
Voice ParseVoice(const Context& ctx, const std::string& name, const json& v) {
    const std::string where = "voice \"" + name + "\"";
    if (!v.is_object()) {
        throw CookError(ctx.Where(where + ": must be an object"));
    }
    Voice voice;
    voice.name = name;
    if (v.contains("wave")) {
        if (!v["wave"].is_string()) {
            throw CookError(ctx.Where(where + ": \"wave\" must be a string"));
        }
        voice.wave = ParseWave(ctx, v["wave"].get<std::string>(), where);
    }
    voice.duty = Number(ctx, v, "duty", voice.duty, where);
    // At either limit a pulse would stay on one side for the whole cycle: no phase is below a duty
    // of 0, and every phase from 0 up to 1 is below a duty of 1.
    if (!(voice.duty > 0.0 && voice.duty < 1.0)) {
        throw CookError(ctx.Where(where + ": \"duty\" must lie strictly between 0 and 1"));
    }
    voice.attack = NonNegative(ctx, v, "attack", voice.attack, where);
    voice.decay = NonNegative(ctx, v, "decay", voice.decay, where);
    voice.sustain = NonNegative(ctx, v, "sustain", voice.sustain, where);
    voice.release = NonNegative(ctx, v, "release", voice.release, where);
    voice.freq = FrequencyField(ctx, v, voice.freq, where);
    voice.freqEnd = NonNegative(ctx, v, "freqEnd", voice.freqEnd, where);
    voice.sweep = NonNegative(ctx, v, "sweep", voice.sweep, where);
    voice.vibratoRate = NonNegative(ctx, v, "vibratoRate", voice.vibratoRate, where);
    voice.vibratoDepth = NonNegative(ctx, v, "vibratoDepth", voice.vibratoDepth, where);
    voice.tremoloRate = NonNegative(ctx, v, "tremoloRate", voice.tremoloRate, where);
    voice.tremoloDepth = NonNegative(ctx, v, "tremoloDepth", voice.tremoloDepth, where);
    voice.detune = NonNegative(ctx, v, "detune", voice.detune, where);
    voice.density = NonNegative(ctx, v, "density", voice.density, where);
    voice.drive = NonNegative(ctx, v, "drive", voice.drive, where);
    voice.amp = NonNegative(ctx, v, "amp", voice.amp, where);
    // Without a "filter" entry the type stays None and the cutoff fields keep their defaults
    // unused.
    if (v.contains("filter")) {
        const json& f = v["filter"];
        const std::string fwhere = where + " filter";
        if (!f.is_object() || !f.contains("type") || !f["type"].is_string()) {
            throw CookError(ctx.Where(fwhere + ": needs a \"type\""));
        }
        const std::string type = f["type"].get<std::string>();
        if (type == "lowpass") {
            voice.filter = FilterType::Lowpass;
        } else if (type == "highpass") {
            voice.filter = FilterType::Highpass;
        } else if (type == "bandpass") {
            voice.filter = FilterType::Bandpass;
        } else {
            throw CookError(ctx.Where(fwhere + ": unknown type \"" + type + "\""));
        }
        voice.cutoff = NonNegative(ctx, f, "cutoff", voice.cutoff, fwhere);
        voice.cutoffEnd = NonNegative(ctx, f, "cutoffEnd", voice.cutoffEnd, fwhere);
        voice.q = NonNegative(ctx, f, "q", voice.q, fwhere);
        // NonNegative lets zero through, but the synth divides by both q and the starting cutoff.
        // cutoffEnd is left out of this check because zero there means a fixed cutoff.
        if (voice.cutoff <= 0.0 || voice.q <= 0.0) {
            throw CookError(ctx.Where(fwhere + ": \"cutoff\" and \"q\" must be above 0"));
        }
    }
    // Has to come after the wave is parsed. A voice with no "wave" passes the check below, since
    // sine is the default.
    if (v.contains("partials")) {
        if (voice.wave != Wave::Sine) {
            throw CookError(ctx.Where(where + ": \"partials\" need the sine wave"));
        }
        if (!v["partials"].is_array()) {
            throw CookError(ctx.Where(where + ": \"partials\" must be a list of [ratio, amp, tau]"));
        }
        for (const auto& p : v["partials"]) {
            if (!p.is_array() || p.size() < 2 || p.size() > 3 || !p[0].is_number() || !p[1].is_number() ||
                (p.size() == 3 && !p[2].is_number())) {
                throw CookError(
                    ctx.Where(where + ": each partial must be [ratio, amp] or [ratio, amp, tau]"));
            }
            // A two-number partial gets tau 0 and so keeps its full level. The amp has no range
            // check: a negative one turns the partial's phase over.
            Partial partial{p[0].get<double>(), p[1].get<double>(), p.size() == 3 ? p[2].get<double>() : 0.0};
            if (partial.ratio <= 0.0 || partial.tau < 0.0) {
                throw CookError(ctx.Where(where + ": a partial needs ratio > 0 and tau >= 0"));
            }
            voice.partials.push_back(partial);
        }
    }
    return voice;
}

// Returns a position in recipe.voices, which notes then store. The voices must therefore be
// complete before the first call and must keep their order afterwards.
size_t VoiceIndex(const Context& ctx, const SoundRecipe& recipe, const json& obj, const std::string& where) {
    if (!obj.contains("voice") || !obj["voice"].is_string()) {
        throw CookError(ctx.Where(where + ": needs a string \"voice\""));
    }
    const std::string name = obj["voice"].get<std::string>();
    for (size_t i = 0; i < recipe.voices.size(); ++i) {
        if (recipe.voices[i].name == name) {
            return i;
        }
    }
    throw CookError(ctx.Where(where + ": unknown voice \"" + name + "\""));
}

// Expands "@pattern" and "@pattern*N" references into plain tokens.
void ExpandScore(const Context& ctx, const std::map<std::string, std::string>& patterns,
                 const std::string& score, int depth, std::vector<std::string>& out) {
    // The track's own score is depth 0, so references may nest eight levels deep. A pattern that
    // names itself reaches the limit and fails instead of recursing without end.
    if (depth > 8) {
        throw CookError(ctx.Where("patterns nest too deep (a pattern refers to itself?)"));
    }
    std::istringstream in(score);
    std::string token;
    while (in >> token) {
        // Bars only help the reader and carry no timing. They must stand between spaces: in
        // "C4/1|" the bar stays part of the token and is later refused as a bad number.
        if (token == "|") {
            continue;
        }
        if (token[0] != '@') {
            out.push_back(token);
            continue;
        }
        std::string name = token.substr(1);
        int repeat = 1;
        // For "@riff*4" the name starts as "riff*4"; the count 4 is read from behind the star
        // before the name is cut back to "riff".
        if (auto star = name.find('*'); star != std::string::npos) {
            try {
                repeat = std::stoi(name.substr(star + 1));
            } catch (const std::exception&) {
                throw CookError(ctx.Where("bad repeat count in \"" + token + "\""));
            }
            name = name.substr(0, star);
            if (repeat < 1 || repeat > 256) {
                throw CookError(ctx.Where("repeat count out of range in \"" + token + "\""));
            }
        }
        auto it = patterns.find(name);
        if (it == patterns.end()) {
            throw CookError(ctx.Where("unknown pattern \"" + name + "\""));
        }
        // Appends straight to the shared output, so tokens come out in playing order: with riff =
        // "C4/1 r/1", "@riff*2" gives C4/1 r/1 C4/1 r/1.
        for (int i = 0; i < repeat; ++i) {
            ExpandScore(ctx, patterns, it->second, depth + 1, out);
        }
    }
}

// Used for both the length and the velocity of a token; the whole token is passed only for the
// message.
double ParseNumber(const Context& ctx, const std::string& text, const std::string& token) {
    size_t used = 0;
    double v = 0.0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod stops quietly at the first character it can't use, so the count of characters read is
    // compared with the size: "1.5x" uses 3 of 4 and is refused. The negated test also catches
    // "nan", which stod accepts.
    if (used != text.size() || !(v >= 0.0)) {
        throw CookError(ctx.Where("bad number in score token \"" + token + "\""));
    }
    return v;
}

// Walks the expanded score with a clock in seconds and appends one NoteEvent per sounding pitch.
// Each track has its own clock, so tracks play over one another, and recipe.notes ends up grouped
// by track, not sorted by time.
void ParseTrack(const Context& ctx, SoundRecipe& recipe, const std::map<std::string, std::string>& patterns,
                double bpm, const json& t, size_t index) {
    const std::string where = "track " + std::to_string(index);
    if (!t.is_object() || !t.contains("score") || !t["score"].is_string()) {
        throw CookError(ctx.Where(where + ": needs a string \"score\""));
    }
    const size_t voice = VoiceIndex(ctx, recipe, t, where);
    const double amp = NonNegative(ctx, t, "amp", 1.0, where);
    const double gateFraction = NonNegative(ctx, t, "gate", 0.9, where);
    const double transpose = Number(ctx, t, "transpose", 0.0, where);
    // Seconds per beat, 0.5 at 120 bpm. Load has already refused a tempo of zero.
    const double beat = 60.0 / bpm;
    // "start" is given in beats: 4 at 120 bpm puts the first token at 2 seconds.
    double clock = NonNegative(ctx, t, "start", 0.0, where) * beat;

    std::vector<std::string> tokens;
    ExpandScore(ctx, patterns, t["score"].get<std::string>(), 0, tokens);
    for (const auto& token : tokens) {
        const auto slash = token.find('/');
        // A slash in first place means the pitch is empty, which is refused along with a token
        // that has no slash.
        if (slash == std::string::npos || slash == 0) {
            throw CookError(ctx.Where(where + ": score token \"" + token + "\" must be PITCH/BEATS"));
        }
        const std::string pitch = token.substr(0, slash);
        std::string length = token.substr(slash + 1);
        double velocity = 1.0;
        // The velocity is optional: "C4/2!0.5" leaves "2!0.5" here, which splits into velocity 0.5
        // and length "2".
        if (auto bang = length.find('!'); bang != std::string::npos) {
            velocity = ParseNumber(ctx, length.substr(bang + 1), token);
            length = length.substr(0, bang);
        }
        const double beats = ParseNumber(ctx, length, token);
        // A rest adds no note but still moves the clock below.
        if (pitch != "r") {
            std::vector<double> freqs;
            if (pitch == "x") {
                // Frequency 0 makes the synth use the voice's own pitch, so "transpose" has no
                // effect on an "x" token.
                freqs.push_back(0.0);
            } else {
                std::istringstream chord(pitch);
                std::string note;
                // "C4+E4+G4" gives three notes at the same clock. Transpose counts semitones, so
                // 12 doubles each frequency and -12 halves it.
                while (std::getline(chord, note, '+')) {
                    try {
                        freqs.push_back(NoteFrequency(note) * std::pow(2.0, transpose / 12.0));
                    } catch (const CookError& e) {
                        throw CookError(ctx.Where(where + ": " + e.what() + " in \"" + token + "\""));
                    }
                }
            }
            for (double f : freqs) {
                // The gate fraction shortens only the held time: two beats at 120 bpm with the
                // default 0.9 are held for 0.9 of their 1 second. A fraction above 1 makes notes
                // overlap.
                recipe.notes.push_back({voice, clock, beats * beat * gateFraction, f, amp * velocity});
            }
        }
        // Moves by the full written length whatever the gate is, so the rhythm does not depend on
        // it.
        clock += beats * beat;
    }
}

}  // namespace

// Accepts a capital letter, an optional # or b, and one octave digit from 0 to 8, with nothing
// after it.
double NoteFrequency(const std::string& name) {
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        throw CookError("bad note name \"" + name + "\"");
    }
    int n = semitone[name[0] - 'A'];
    size_t i = 1;
    // The accidental may push n outside 0 to 11, which the sum below absorbs: "Cb4" gives -1, then
    // 12 * 5 - 1 = 59, the same as "B3".
    if (name[i] == '#') {
        ++n;
        ++i;
    } else if (name[i] == 'b') {
        --n;
        ++i;
    }
    // Exactly one character must remain. "A10" leaves two and "C#" leaves none, and both are
    // refused.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') {
        throw CookError("bad note name \"" + name + "\"");
    }
    const int octave = name[i] - '0';
    // MIDI numbering, where A4 is 12 * 5 + 9 = 69 and so comes out at exactly 440 Hz; C4 is 60,
    // about 261.6 Hz.
    const int midi = 12 * (octave + 1) + n;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SoundRecipe SoundRecipe::Load(const std::filesystem::path& file) {
    const Context ctx{file};
    std::ifstream in(file);
    if (!in) {
        throw CookError(ctx.Where("cannot open sound recipe"));
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::parse_error& e) {
        throw CookError(ctx.Where(std::string("malformed JSON: ") + e.what()));
    }
    if (!doc.is_object()) {
        throw CookError(ctx.Where("a recipe must be a JSON object"));
    }

    SoundRecipe recipe;
    const double rate = Number(ctx, doc, "rate", 44100, "recipe");
    // Comparing doubles exactly is fine here, as both rates are whole numbers that a double holds
    // without rounding.
    if (rate != 44100 && rate != 22050) {
        throw CookError(ctx.Where("\"rate\" must be 44100 or 22050"));
    }
    recipe.rate = static_cast<int>(rate);
    recipe.peak = Number(ctx, doc, "peak", recipe.peak, "recipe");
    if (!(recipe.peak > 0.0 && recipe.peak < 1.0)) {
        throw CookError(ctx.Where("\"peak\" must lie strictly between 0 and 1"));
    }
    recipe.seed = static_cast<unsigned>(NonNegative(ctx, doc, "seed", 1, "recipe"));
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) {
            throw CookError(ctx.Where("\"loop\" must be true or false"));
        }
        recipe.loop = doc["loop"].get<bool>();
    }
    const double bpm = NonNegative(ctx, doc, "bpm", 120, "recipe");
    // The tempo is a divisor for the bar length below and for the beat length in ParseTrack.
    if (bpm <= 0.0) {
        throw CookError(ctx.Where("\"bpm\" must be above 0"));
    }
    if (doc.contains("bars")) {
        const double bars = NonNegative(ctx, doc, "bars", 0, "recipe");
        const double beatsPerBar = NonNegative(ctx, doc, "beatsPerBar", 4, "recipe");
        // For example, 8 bars of 4 beats at 120 bpm last 8 * 4 * 60 / 120 = 16 seconds.
        recipe.length = bars * beatsPerBar * 60.0 / bpm;
    }
    // An explicit "length" overrides the one worked out from "bars". With neither, the value stays
    // 0 and fails the next check.
    recipe.length = NonNegative(ctx, doc, "length", recipe.length, "recipe");
    if (recipe.length <= 0.0 || recipe.length > 300.0) {
        throw CookError(ctx.Where("needs a \"length\" (or \"bars\") between 0 and 300 seconds"));
    }
    if (doc.contains("echo")) {
        // An echo object without a "delay" leaves it at 0, which turns the echo off.
        recipe.echo.delay = NonNegative(ctx, doc["echo"], "delay", 0.0, "echo");
        recipe.echo.feedback = NonNegative(ctx, doc["echo"], "feedback", recipe.echo.feedback, "echo");
        recipe.echo.mix = NonNegative(ctx, doc["echo"], "mix", recipe.echo.mix, "echo");
        // At 1 or above, each repeat would be as loud as the last or louder, and the echo would
        // never die away.
        if (recipe.echo.feedback >= 1.0) {
            throw CookError(ctx.Where("echo \"feedback\" must be below 1"));
        }
    }

    if (!doc.contains("voices") || !doc["voices"].is_object() || doc["voices"].empty()) {
        throw CookError(ctx.Where("needs a \"voices\" object with at least one voice"));
    }
    // The JSON library keeps object keys sorted, so voices are stored by name and not in file
    // order. Nothing depends on that, since notes find their voice by name.
    for (const auto& [name, v] : doc["voices"].items()) {
        recipe.voices.push_back(ParseVoice(ctx, name, v));
    }

    // Kept as plain text and expanded only when a track uses them, so patterns may refer to one
    // another in any order.
    std::map<std::string, std::string> patterns;
    if (doc.contains("patterns")) {
        for (const auto& [name, p] : doc["patterns"].items()) {
            if (!p.is_string()) {
                throw CookError(ctx.Where("pattern \"" + name + "\" must be a score string"));
            }
            patterns[name] = p.get<std::string>();
        }
    }

    if (doc.contains("notes")) {
        size_t index = 0;
        for (const auto& n : doc["notes"]) {
            const std::string where = "note " + std::to_string(index++);
            if (!n.is_object()) {
                throw CookError(ctx.Where(where + ": must be an object"));
            }
            NoteEvent note;
            note.voice = VoiceIndex(ctx, recipe, n, where);
            note.at = NonNegative(ctx, n, "at", 0.0, where);
            note.gate = NonNegative(ctx, n, "dur", 0.1, where);
            // With neither "note" nor "freq" the event gets 0 and plays at the voice's own
            // frequency.
            note.freq = FrequencyField(ctx, n, 0.0, where);
            note.amp = NonNegative(ctx, n, "amp", 1.0, where);
            recipe.notes.push_back(note);
        }
    }
    if (doc.contains("tracks")) {
        size_t index = 0;
        for (const auto& t : doc["tracks"]) {
            ParseTrack(ctx, recipe, patterns, bpm, t, index++);
        }
    }
    // Also reached when the lists are present but empty, or when the tracks hold only rests.
    if (recipe.notes.empty()) {
        throw CookError(ctx.Where("has no notes: give \"notes\" or \"tracks\""));
    }
    return recipe;
}

}  // namespace cook
