#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cook {

enum class Wave { Sine, Triangle, Square, Saw, Pulse, Noise, Crackle };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Partial {
    double ratio = 1.0;
    double amp = 1.0;
    double tau = 0.0;  // extra exponential decay in seconds; 0 keeps the partial at full level
};

// One instrument: an oscillator, an envelope and a filter. Times are in seconds, frequencies in Hz.
struct Voice {
    std::string name;
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;
    double freq = 440.0;
    double freqEnd = 0.0;  // 0: no glide
    double sweep = 0.1;    // glide time from freq to freqEnd (scaled by the note's own frequency)
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0;  // semitones
    double tremoloRate = 0.0;
    double tremoloDepth = 0.0;  // 0..1
    double detune = 0.0;        // cents; a second oscillator this far up and down thickens the tone
    double density = 200.0;     // pops per second, for Crackle
    double drive = 0.0;         // tanh saturation
    double amp = 1.0;
    FilterType filter = FilterType::None;
    double cutoff = 2000.0;
    double cutoffEnd = 0.0;  // 0: fixed cutoff; else glides over the note's whole length
    double q = 0.7;
    std::vector<Partial> partials;  // sine only: a sum of sines at freq × ratio instead of one
};

struct NoteEvent {
    size_t voice = 0;
    double at = 0.0;    // seconds
    double gate = 0.1;  // seconds the note is held before its release
    double freq = 0.0;  // 0: the voice's own frequency
    double amp = 1.0;
};

struct Echo {
    double delay = 0.0;  // 0: no echo
    double feedback = 0.3;
    double mix = 0.25;
};

// A sound recipe `<Name>.sound.json`, with every score already expanded into timed notes.
struct SoundRecipe {
    int rate = 44100;
    double length = 0.0;
    bool loop = false;  // tails past the end wrap to the start so the file loops without a seam
    double peak = 0.8;  // the output is scaled so its largest sample has this magnitude
    unsigned seed = 1;
    Echo echo;
    std::vector<Voice> voices;
    std::vector<NoteEvent> notes;

    // Throws CookError naming the file and the bad field or score token.
    static SoundRecipe Load(const std::filesystem::path& file);
};

// Frequency of a note name such as "A4", "C#5" or "Bb2" (equal temperament, A4 = 440 Hz); throws
// CookError for anything else.
double NoteFrequency(const std::string& name);

}  // namespace cook
