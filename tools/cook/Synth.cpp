/*
 * Renders a recipe's notes into one buffer of mono samples. RenderSound adds each note through
 * RenderNote, which runs oscillator, filter, drive and envelope sample by sample, then applies the
 * echo, removes the constant offset and scales to the wanted peak. Scaling comes last because the
 * earlier steps change the level. Noise comes from seeds derived from the recipe, so the same
 * recipe repeats the same random sequence.
 */
#include "tools/cook/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cook {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A xorshift generator. Zero would map to itself for good, so the constructor swaps a zero seed
// for a fixed constant.
class Random {
public:
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    // Uniform in [0, 1).
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the top 24 bits and divides by 2 to the 24th, so the result stays below 1.
        return (state >> 8) * (1.0 / 16777216.0);
    }
    double Signed() { return Next() * 2.0 - 1.0; }

private:
    uint32_t state;
};

// Band-limits the hard edges of square and saw waves so high notes do not alias.
double PolyBlep(double t, double dt) {
    // t is the phase and dt its step per sample, so only the samples within one step of the wrap
    // are changed. The correction runs from -1 at phase 0 back to 0 at dt, and rises from 0 to 1
    // just before the wrap.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Expects a phase from 0 up to but not including 1; the caller advances and wraps it.
double Oscillate(const Voice& v, double phase, double dt) {
    switch (v.wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            // Runs from -1 at phase 0 to 1 at 0.5 and back. It has no jump, so it needs no
            // correction.
            return 1.0 - 4.0 * std::abs(phase - 0.5);
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Wave::Square:
        case Wave::Pulse: {
            const double duty = v.wave == Wave::Square ? 0.5 : v.duty;
            double y = phase < duty ? 1.0 : -1.0;
            y += PolyBlep(phase, dt);
            // Shifts the falling edge to phase 0, where PolyBlep expects it: with duty 0.25, phase
            // 0.25 becomes 0.25 + 1 - 0.25 = 1 and wraps to 0.
            y -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            return y;
        }
        case Wave::Noise:
        case Wave::Crackle:
            return 0.0;  // produced by the caller, which owns the random stream
    }
    return 0.0;
}

// A straight rise to 1, then a squared curve down to the sustain level. A zero attack or decay
// skips its branch, so neither is ever a divisor.
double EnvelopeHeld(const Voice& v, double t) {
    if (t < v.attack) {
        return t / v.attack;
    }
    t -= v.attack;
    if (t < v.decay) {
        const double x = 1.0 - t / v.decay;
        return v.sustain + (1.0 - v.sustain) * x * x;
    }
    return v.sustain;
}

double Envelope(const Voice& v, double t, double gate) {
    if (t < gate) {
        return EnvelopeHeld(v, t);
    }
    if (v.release <= 0.0) {
        return 0.0;
    }
    const double x = 1.0 - (t - gate) / v.release;
    // The release falls from the level reached at the gate, even in mid-attack: with attack 0.004
    // and gate 0.002 it starts from 0.5.
    return x > 0.0 ? EnvelopeHeld(v, gate) * x * x : 0.0;
}

// Topology-preserving state-variable filter: stable while its cutoff glides.
class Filter {
public:
    double Process(FilterType type, double x, double cutoff, double q, double rate) {
        // The cap at 0.45 of the rate, 19845 Hz at 44100, keeps tan away from half the rate, where
        // it grows without bound.
        const double g = std::tan(0.5 * kTwoPi * std::min(cutoff, rate * 0.45) / rate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // This state carries over to the next sample, so each note needs its own Filter.
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (type) {
            case FilterType::Lowpass:
                return v2;
            case FilterType::Bandpass:
                return v1;
            case FilterType::Highpass:
                return x - k * v1 - v2;
            case FilterType::None:
                break;
        }
        return x;
    }

private:
    double ic1 = 0.0;
    double ic2 = 0.0;
};

void RenderNote(const SoundRecipe& recipe, const NoteEvent& note, uint32_t seed, std::vector<double>& out) {
    const Voice& v = recipe.voices[note.voice];
    const double rate = recipe.rate;
    const double f0 = note.freq > 0.0 ? note.freq : v.freq;
    // The glide keeps the voice's ratio: a voice going from 440 to 220 ends at 440 when the note
    // plays 880.
    const double fEnd = v.freqEnd > 0.0 && v.freq > 0.0 ? f0 * v.freqEnd / v.freq : f0;
    const double total = note.gate + v.release;
    const long samples = static_cast<long>(std::ceil(total * rate));
    const long start = std::lround(note.at * rate);
    const long length = static_cast<long>(out.size());
    // Per-sample factor that brings a pop down to 1/e after 0.0006 seconds.
    const double popDecay = std::exp(-1.0 / (0.0006 * rate));
    const double detune = std::pow(2.0, v.detune / 1200.0);

    Random random(seed);
    Filter filter;
    double phaseA = 0.0;
    double phaseB = 0.37;
    double pop = 0.0;
    std::vector<double> partialPhases(v.partials.size(), 0.0);
    for (long i = 0; i < samples; ++i) {
        long index = start + i;
        // A looping sound folds the tail back to the start; otherwise it is cut at the end of the
        // buffer.
        if (recipe.loop) {
            index %= length;
        } else if (index >= length) {
            break;
        }
        const double t = i / rate;
        double freq = f0;
        if (fEnd != f0) {
            const double x = v.sweep > 0.0 ? std::min(t / v.sweep, 1.0) : 1.0;
            // Interpolates by ratio, so the pitch moves evenly: halfway from 440 to 880 it is
            // about 622. A zero sweep goes straight to the end pitch.
            freq = f0 * std::pow(fEnd / f0, x);
        }
        if (v.vibratoDepth > 0.0) {
            freq *= std::pow(2.0, v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);
        }

        double y = 0.0;
        if (v.wave == Wave::Noise) {
            y = random.Signed();
        } else if (v.wave == Wave::Crackle) {
            // The chance of a pop in this one sample; 200 pops per second at 44100 is about
            // 0.0045.
            if (random.Next() < v.density / rate) {
                pop += random.Signed();
            }
            y = pop;
            pop *= popDecay;
        } else if (!v.partials.empty()) {
            // Each partial keeps its own phase: inharmonic ratios would click at every wrap of a
            // shared one.
            for (size_t k = 0; k < v.partials.size(); ++k) {
                const Partial& p = v.partials[k];
                const double level = p.tau > 0.0 ? std::exp(-t / p.tau) : 1.0;
                y += p.amp * level * std::sin(kTwoPi * partialPhases[k]);
                partialPhases[k] = std::fmod(partialPhases[k] + freq * p.ratio / rate, 1.0);
            }
        } else if (v.detune > 0.0) {
            const double dtA = freq * detune / rate;
            const double dtB = freq / detune / rate;
            y = 0.5 * (Oscillate(v, phaseA, dtA) + Oscillate(v, phaseB, dtB));
            // Phases are accumulated step by step, so a gliding or vibrating frequency bends the
            // wave without making it jump.
            phaseA = std::fmod(phaseA + dtA, 1.0);
            phaseB = std::fmod(phaseB + dtB, 1.0);
        } else {
            const double dt = freq / rate;
            y = Oscillate(v, phaseA, dt);
            phaseA = std::fmod(phaseA + dt, 1.0);
        }

        if (v.filter != FilterType::None) {
            double cutoff = v.cutoff;
            if (v.cutoffEnd > 0.0) {
                cutoff = v.cutoff * std::pow(v.cutoffEnd / v.cutoff, std::min(t / total, 1.0));
            }
            y = filter.Process(v.filter, y, cutoff, v.q, rate);
        }
        if (v.drive > 0.0) {
            // The division keeps an input of 1 at 1, so more drive changes the shape and not the
            // full-scale level.
            y = std::tanh(v.drive * y) / std::tanh(v.drive);
        }
        double level = Envelope(v, t, note.gate) * v.amp * note.amp;
        if (v.tremoloDepth > 0.0) {
            level *= 1.0 - v.tremoloDepth * (0.5 + 0.5 * std::sin(kTwoPi * v.tremoloRate * t));
        }
        out[index] += y * level;
    }
}

// A ring of delay samples: each slot is read, giving the signal from that long ago, before it is
// refilled with new input plus feedback.
void ApplyEcho(const SoundRecipe& recipe, std::vector<double>& buffer) {
    const Echo& e = recipe.echo;
    const size_t delay = static_cast<size_t>(std::lround(e.delay * recipe.rate));
    if (delay == 0 || delay >= buffer.size()) {
        return;
    }
    const std::vector<double> dry = buffer;
    std::vector<double> line(delay, 0.0);
    size_t head = 0;
    // A looping sound runs its echo round the loop a few times first so the tail that crosses the
    // loop point is already present at the start.
    const int passes = recipe.loop ? 3 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            const double delayed = line[head];
            line[head] = dry[i] + e.feedback * delayed;
            head = (head + 1) % delay;
            // Earlier passes only fill the ring; the last one writes the result.
            if (pass == passes - 1) {
                buffer[i] = dry[i] + e.mix * delayed;
            }
        }
    }
}

}  // namespace

std::vector<float> RenderSound(const SoundRecipe& recipe) {
    const size_t length = static_cast<size_t>(std::lround(recipe.length * recipe.rate));
    // At least one sample, since the loop wrap and the mean both divide by the size.
    std::vector<double> mix(std::max<size_t>(length, 1), 0.0);
    uint32_t noteSeed = recipe.seed * 2654435761u;
    for (const auto& note : recipe.notes) {
        // Unsigned wraparound is intended. A note's noise depends on the recipe seed and its place
        // in the list, not on its content.
        noteSeed = noteSeed * 1664525u + 1013904223u;
        RenderNote(recipe, note, noteSeed, mix);
    }
    ApplyEcho(recipe, mix);

    // Subtracting one constant shifts all samples alike, so the loop point stays seamless; the
    // filter and fade of the other branch would disturb it.
    if (recipe.loop) {
        double mean = 0.0;
        for (double s : mix) {
            mean += s;
        }
        mean /= static_cast<double>(mix.size());
        for (double& s : mix) {
            s -= mean;
        }
    } else {
        // A high-pass at about 10 Hz that removes a constant or slowly drifting offset.
        const double r = 1.0 - kTwoPi * 10.0 / recipe.rate;
        double x1 = 0.0, y1 = 0.0;
        for (double& s : mix) {
            const double y = s - x1 + r * y1;
            x1 = s;
            y1 = y;
            s = y;
        }
        // Fades the last 5 ms, 220 samples at 44100, down to a final sample of exactly 0 so the
        // end does not click.
        const size_t fade = std::min(mix.size(), static_cast<size_t>(0.005 * recipe.rate));
        for (size_t i = 0; i < fade; ++i) {
            mix[mix.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
        }
    }

    double peak = 0.0;
    for (double s : mix) {
        peak = std::max(peak, std::abs(s));
    }
    // A silent mix has no peak to divide by and stays silent.
    const double scale = peak > 0.0 ? recipe.peak / peak : 0.0;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        out[i] = static_cast<float>(mix[i] * scale);
    }
    return out;
}

}  // namespace cook
