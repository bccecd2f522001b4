/*
 * Turns a manifest entry into mono 16-bit samples, and samples into the bytes of a WAVE file. The
 * entry's shape picks a voice from a table; the voice adds its tones and noise into a zeroed
 * buffer of doubles, so layers simply sum and may exceed 1. The buffer is then either cross-faded
 * into a loop or faded at its edges, and only after that scaled to a fixed peak and rounded.
 * Random draws come from one generator seeded by the entry's file name, so changing the number or
 * order of draws in a voice changes its output.
 */
#include "tools/make_assets/sound.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A small deterministic noise source, so every build writes the same bytes.
class Noise {
public:
    // The added 1 gives seed 0 a nonzero state; a xorshift generator that starts at zero stays at
    // zero.
    explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The low 24 bits divided by 2^23 give 0 up to just under 2, so the result lies in [-1,
        // 1).
        return (m_state & 0xffffff) / double(0x800000) - 1.0;
    }

private:
    std::uint32_t m_state;
};

// FNV-1a hash of the text. The cast to unsigned char makes bytes above 127 hash alike whether char
// is signed or not.
std::uint32_t seedOf(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

using Buffer = std::vector<double>;

// Rises linearly from 0 to 1 during `attack`, then decays exponentially. `decay` is a time
// constant, not a length: that many seconds after the peak the level is about 0.37.
double envelope(double t, double attack, double decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

/// A bell-like note (a few inharmonic partials) added into `out` at `start` seconds.
void bell(Buffer& out, double start, double hz, double gain, double decay) {
    static constexpr double kPartials[][2] = {{1.0, 1.0}, {2.01, 0.45}, {3.0, 0.2}, {4.2, 0.1}};
    std::size_t first = static_cast<std::size_t>(start * kSampleRate);
    for (std::size_t i = first; i < out.size(); ++i) {
        double t = double(i - first) / kSampleRate;
        double env = envelope(t, 0.004, decay);
        // The envelope also starts at 0, so the time test keeps this from ending the note on its
        // first sample. A decay of 0.25 s reaches the threshold after roughly 2.3 s.
        if (env < 1e-4 && t > 0.01) break;
        double v = 0;
        for (auto& p : kPartials) v += p[1] * std::sin(2 * kPi * hz * p[0] * t);
        // 1.75 is the sum of the partial weights (1 + 0.45 + 0.2 + 0.1), so one bell stays within
        // `gain`.
        out[i] += gain * env * v / 1.75;
    }
}

/// A plucked, slightly reedy note for the tune.
void pluck(Buffer& out, double start, double hz, double gain, double length) {
    std::size_t first = static_cast<std::size_t>(start * kSampleRate);
    // A note that runs past the buffer is cut at its end, so callers may place notes close to it.
    std::size_t last = std::min(out.size(), first + static_cast<std::size_t>(length * kSampleRate));
    for (std::size_t i = first; i < last; ++i) {
        double t = double(i - first) / kSampleRate;
        // The second factor brings the note down to silence over its last 50 ms (1/20 s), since
        // the exponential alone would still be audible at the cut.
        double env = envelope(t, 0.01, length * 0.35) * std::min(1.0, (length - t) * 20);
        double v = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(4 * kPi * hz * t + 0.3) +
                   0.15 * std::sin(6 * kPi * hz * t);
        out[i] += gain * env * v;
    }
}

/// A gliding tone: frequency moves from `hz0` to `hz1` over the buffer, with vibrato.
void glide(Buffer& out, double start, double length, double hz0, double hz1, double gain,
           double brightness) {
    std::size_t first = static_cast<std::size_t>(start * kSampleRate);
    std::size_t last = std::min(out.size(), first + static_cast<std::size_t>(length * kSampleRate));
    double phase = 0;
    for (std::size_t i = first; i < last; ++i) {
        double t = double(i - first) / kSampleRate, u = t / length;
        double hz = hz0 + (hz1 - hz0) * u + 6 * std::sin(2 * kPi * 5.5 * t);
        // The phase is summed sample by sample because the frequency changes; multiplying the
        // current frequency by t would bend the pitch away from the intended glide.
        phase += 2 * kPi * hz / kSampleRate;
        double env = std::min(1.0, t / 0.02) * std::min(1.0, (length - t) / 0.08);
        double v = std::sin(phase) + brightness * std::sin(2 * phase) +
                   brightness * 0.5 * std::sin(3 * phase);
        out[i] += gain * env * v;
    }
}

/// Filtered noise whose colour follows `cutoff(u)` (0..1 through the sound) and loudness
/// follows `level(u)`.
void shapedNoise(Buffer& out, Noise& n, const std::function<double(double)>& cutoff,
                 const std::function<double(double)>& level) {
    // The two filter states carry over from sample to sample. Each round updates `low` from the
    // previous `band`, then `band` from the new `low`, so the order of these lines is part of the
    // filter. The band-pass output is what gets mixed in.
    double low = 0, band = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double u = double(i) / out.size();
        double f = 2 * std::sin(kPi * std::clamp(cutoff(u), 20.0, 9000.0) / kSampleRate);
        double x = n.next();
        low += f * band;
        double high = x - low - 0.7 * band;
        band += f * high;
        out[i] += level(u) * band;
    }
}

/// Makes a loop seamless: the end is cross-faded into the start.
void makeLoop(Buffer& out) {
    // A tenth of a second, or a quarter of the buffer if that is shorter, so the blended start and
    // the removed tail cannot overlap.
    std::size_t fade = std::min<std::size_t>(out.size() / 4, kSampleRate / 10);
    for (std::size_t i = 0; i < fade; ++i) {
        double t = double(i) / fade;
        std::size_t tail = out.size() - fade + i;
        // At i = 0 the sample is entirely the first one of the tail, which directly followed the
        // last sample kept below. Playback therefore wraps without a jump, and the start regains
        // its own sound as t grows.
        out[i] = out[i] * t + out[tail] * (1 - t);
    }
    out.resize(out.size() - fade);
}

void fadeEdges(Buffer& out, double seconds) {
    // Limiting the fade to half the buffer keeps the two ramps from crossing. For 3 ms it is 66
    // samples, and the outermost sample at each end becomes 0.
    std::size_t n = std::min(out.size() / 2, static_cast<std::size_t>(seconds * kSampleRate));
    for (std::size_t i = 0; i < n; ++i) {
        double g = double(i) / n;
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
}

void click(Buffer& b, const Entry& e, Noise& n) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kSampleRate;
        // The phase term t * (1 - 4t) makes the pitch fall as hertz * (1 - 8t). It would reach
        // zero at 0.125 s, but by then the 12 ms decay has left only about 0.00003 of the level.
        b[i] += 0.8 * std::exp(-t / 0.012) * std::sin(2 * kPi * e.hertz * t * (1 - t * 4)) +
                0.25 * std::exp(-t / 0.003) * n.next();
    }
}

void pop(Buffer& b, const Entry& e, Noise&) {
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kSampleRate;
        // The pitch starts at four times `hertz` and drops towards `hertz` with a 20 ms time
        // constant, hence the summed phase.
        phase += 2 * kPi * e.hertz * (1 + 3 * std::exp(-t / 0.02)) / kSampleRate;
        b[i] += 0.8 * envelope(t, 0.002, 0.05) * std::sin(phase);
    }
    bell(b, 0.03, e.hertz * 2, 0.25, 0.08);
}

void chime(Buffer& b, const Entry& e, Noise&) {
    static constexpr double kSteps[] = {1.0, 1.25, 1.5, 2.0};
    // Notes start a sixth of the length apart, so the last begins halfway and has the other half
    // to ring. With 440 Hz they are 440, 550, 660 and 880 Hz.
    for (int i = 0; i < 4; ++i) bell(b, i * e.seconds / 6, e.hertz * kSteps[i], 0.45, 0.25);
}

void sparkle(Buffer& b, const Entry& e, Noise& n) {
    // About 28 notes per second of sound: 0.5 s gives 14.
    int count = static_cast<int>(e.seconds * 28);
    for (int i = 0; i < count; ++i) {
        // Two draws per note, time first and pitch second. Starts stay within the first 80% to
        // leave room for ringing, and pitches spread up to 1.5 octaves above `hertz`.
        double at = (n.next() * 0.5 + 0.5) * e.seconds * 0.8;
        double hz = e.hertz * std::pow(2.0, (n.next() * 0.5 + 0.5) * 1.5);
        bell(b, at, hz, 0.16, 0.06);
    }
}

void swoosh(Buffer& b, const Entry& e, Noise& n) {
    // The noise brightens from 0.3 to 2.8 times `hertz` while its level swells from nothing to a
    // middle peak and back.
    shapedNoise(
        b, n, [&](double u) { return e.hertz * (0.3 + 2.5 * u); },
        [](double u) { return 1.6 * std::sin(kPi * u) * std::sin(kPi * u); });
    bell(b, e.seconds * 0.55, e.hertz * 1.5, 0.3, 0.15);
    bell(b, e.seconds * 0.7, e.hertz * 2.0, 0.25, 0.18);
}

void shutter(Buffer& b, const Entry&, Noise& n) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kSampleRate;
        double a = std::exp(-t / 0.01);
        // A second, softer burst 90 ms after the first. The pitch of the entry plays no part in
        // this voice.
        double c = t > 0.09 ? std::exp(-(t - 0.09) / 0.015) : 0.0;
        b[i] += (a + 0.8 * c) * n.next() * 0.9 + 0.4 * a * std::sin(2 * kPi * 1800 * t);
    }
}

/// A bright "voice" of praise: a gliding, vowel-like tone and a chime on top.
void cheer(Buffer& b, const Entry& e, Noise&) {
    double hz = e.hertz;
    double len = e.seconds;
    if (e.label == "wow") {
        glide(b, 0.0, len * 0.35, hz, hz * 1.5, 0.35, 0.5);
        glide(b, len * 0.38, len * 0.55, hz * 1.5, hz * 0.9, 0.35, 0.5);
    } else if (e.label == "rise") {
        glide(b, 0.0, len * 0.45, hz, hz * 1.33, 0.3, 0.35);
        glide(b, len * 0.45, len * 0.5, hz * 1.5, hz * 2.0, 0.3, 0.35);
    } else if (e.label == "fall") {
        glide(b, 0.0, len * 0.4, hz * 1.5, hz * 1.5, 0.3, 0.4);
        glide(b, len * 0.42, len * 0.5, hz * 1.25, hz, 0.3, 0.4);
    } else {
        glide(b, 0.0, len * 0.9, hz, hz * 1.2, 0.3, 0.3);
    }
    bell(b, len * 0.2, hz * 4, 0.2, 0.2);
    bell(b, len * 0.45, hz * 5, 0.18, 0.25);
}

void fanfare(Buffer& b, const Entry& e, Noise&) {
    static constexpr double kSteps[] = {1.0, 1.25, 1.5, 2.0, 1.5, 2.0};
    for (int i = 0; i < 6; ++i) {
        double at = i * e.seconds / 8;
        // The last note is held longer. In a 2 s fanfare it starts at 1.25 s and would last until
        // 2.05 s, so pluck cuts it at the buffer's end.
        pluck(b, at, e.hertz * kSteps[i], 0.3, i == 5 ? e.seconds * 0.4 : e.seconds / 6);
        bell(b, at, e.hertz * kSteps[i] * 2, 0.12, 0.2);
    }
}

/// Looping tool sounds: a hum with a texture that suits the tool.
void hum(Buffer& b, const Entry& e, Noise& n) {
    double hz = e.hertz;
    // The texture functions take the position in the whole buffer, not seconds, so a longer sound
    // has the same number of swells, only slower. A label without its own branch gets the last,
    // lower texture.
    if (e.label == "water") {
        shapedNoise(
            b, n, [](double u) { return 3500 + 800 * std::sin(2 * kPi * 3 * u); },
            [](double) { return 0.9; });
    } else if (e.label == "steam") {
        shapedNoise(
            b, n, [](double u) { return 5200 + 600 * std::sin(2 * kPi * 2 * u); },
            [](double u) { return 0.6 + 0.2 * std::sin(2 * kPi * 4 * u); });
    } else if (e.label == "rub") {
        shapedNoise(
            b, n, [](double) { return 1400.0; },
            [](double u) { return 0.4 + 0.6 * std::pow(std::sin(kPi * 6 * u), 2.0); });
    } else {
        shapedNoise(
            b, n, [](double u) { return 700 + 300 * std::sin(2 * kPi * 5 * u); },
            [](double u) { return 0.35 + 0.35 * std::pow(std::sin(kPi * 5 * u), 2.0); });
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kSampleRate;
        b[i] += 0.12 * std::sin(2 * kPi * hz * t) + 0.05 * std::sin(2 * kPi * hz * 2.01 * t);
    }
}

/// The background tune: a drone, a plucked pentatonic melody and soft hand drums.
void tune(Buffer& b, const Entry& e, Noise& n) {
    const double root = e.hertz;
    static constexpr double kScale[] = {1.0, 9.0 / 8, 5.0 / 4, 3.0 / 2, 5.0 / 3, 2.0, 9.0 / 4};
    // Indexes into kScale, one per beat, with -1 as a rest. The 32 entries repeat after 20 s at
    // 0.625 s a beat.
    static constexpr int kMelody[] = {0, 2, 3, 4, 3, 2, 3, -1, 4, 5, 4, 3, 2, 3, 2, -1,
                                      0, 1, 2, 3, 2, 1, 0, -1, 3, 4, 5, 6, 5, 4, 3, -1};
    const double beat = 60.0 / 96;
    // Counted from the entry's length, not the buffer's, so the extra tenth of a looping tune adds
    // no beat.
    const int beats = static_cast<int>(e.seconds / beat);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kSampleRate;
        double swell = 0.8 + 0.2 * std::sin(2 * kPi * t / (beat * 16));
        b[i] += swell *
                (0.09 * std::sin(2 * kPi * root / 2 * t) +
                 0.05 * std::sin(2 * kPi * root * 3 / 4 * t) + 0.03 * std::sin(2 * kPi * root * t));
    }
    for (int k = 0; k < beats; ++k) {
        int note = kMelody[k % (sizeof kMelody / sizeof kMelody[0])];
        if (note >= 0) pluck(b, k * beat, root * 2 * kScale[note], 0.2, beat * 1.6);
        // Every eighth beat is a rest in the melody; a quieter note half a beat later fills it,
        // climbing the five lowest scale steps in turn from one group of eight to the next.
        if (k % 8 == 7) pluck(b, k * beat + beat / 2, root * 2 * kScale[(k / 8) % 5], 0.12, beat);
        // hand drum: a deep stroke on the beat, light slaps between
        double at = k * beat;
        std::size_t first = static_cast<std::size_t>(at * kSampleRate);
        for (std::size_t i = first; i < b.size() && i < first + kSampleRate / 4; ++i) {
            double t = double(i - first) / kSampleRate;
            double deep = k % 2 == 0 ? 0.35 * std::exp(-t / 0.08) *
                                           std::sin(2 * kPi * (90 + 60 * std::exp(-t / 0.03)) * t)
                                     : 0.0;
            b[i] += deep;
            double slapAt = t - beat / 2;
            if (slapAt > 0) b[i] += 0.12 * std::exp(-slapAt / 0.02) * n.next();
        }
    }
}

using Voice = void (*)(Buffer&, const Entry&, Noise&);

// The single table behind both knownVoice and synthesise, so they agree on which names exist. It
// is built on first use; a new voice needs the shared signature and an entry here.
const std::map<std::string, Voice>& voices() {
    static const std::map<std::string, Voice> kVoices = {
        {"click", click},   {"pop", pop},         {"chime", chime}, {"sparkle", sparkle},
        {"swoosh", swoosh}, {"shutter", shutter}, {"cheer", cheer}, {"fanfare", fanfare},
        {"hum", hum},       {"tune", tune},
    };
    return kVoices;
}

}  // namespace

bool knownVoice(const std::string& voice) {
    return voices().count(voice) != 0;
}

std::vector<std::int16_t> synthesise(const Entry& e) {
    auto it = voices().find(e.shape);
    if (it == voices().end()) return {};
    bool loop = e.has("loop");
    double seconds = e.seconds + (loop ? 0.1 : 0.0);  // the cross-fade eats the extra tenth
    Buffer b(static_cast<std::size_t>(seconds * kSampleRate), 0.0);
    // Seeding by file name gives two entries with equal settings but different files different
    // noise, while each keeps its own from build to build.
    Noise noise(seedOf(e.file));
    it->second(b, e, noise);
    if (loop) {
        makeLoop(b);
    } else {
        fadeEdges(b, 0.003);
    }
    // The tiny starting peak avoids dividing by zero when the buffer is silent. Otherwise the
    // loudest sample lands at 0.8 of full scale, about 26214, so gains inside a voice only set the
    // balance between its layers.
    double peak = 1e-9;
    for (double v : b) peak = std::max(peak, std::fabs(v));
    double gain = 0.8 / peak;
    std::vector<std::int16_t> out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i] * gain, -1.0, 1.0) * 32767));
    }
    return out;
}

std::vector<unsigned char> waveFile(const std::vector<std::int16_t>& samples) {
    std::vector<unsigned char> out;
    out.reserve(44 + samples.size() * 2);
    // Writes the lowest byte first, as RIFF requires, whatever the byte order of the machine
    // running the tool.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(t[i]));
    };
    std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 plus the data. One second of
    // sound has 44100 data bytes, so this field is 44136.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kSampleRate, 4);
    // Bytes per second, followed by bytes per sample frame and bits per sample; all three follow
    // from mono 16-bit and must change together with the format.
    put(kSampleRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    // Going through uint16_t keeps the two's complement bits of negative samples: -2 is written as
    // FE FF.
    for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
    return out;
}

}  // namespace assets
