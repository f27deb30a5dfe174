#include "tools/sfx/Sounds.h"

#include <cmath>
#include <functional>

namespace sfx {
namespace {

// Peak level of every effect: a little under full scale, so resampling never clips.
constexpr double kPeak = 0.89;

Buffer Render(double seconds, const std::function<double(double t)>& fn) {
    Buffer b = Silence(seconds);
    for (size_t i = 0; i < b.size(); ++i) b[i] = fn(double(i) / kRate);
    return b;
}

double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A struck bell: partials with their own decays, the higher ones dying first.
Buffer Bell(double frequency, double seconds, double decay, double brightness = 1.0) {
    struct Partial {
        double ratio, gain, decay;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0},
                                {2.0, 0.5 * brightness, 0.6},
                                {3.0, 0.25 * brightness, 0.4},
                                {4.16, 0.18 * brightness, 0.25},
                                {5.43, 0.1 * brightness, 0.15}};
    return Render(seconds, [&](double t) {
        double v = 0.0;
        for (const Partial& p : partials)
            v += p.gain * std::sin(2.0 * kPi * frequency * p.ratio * t) *
                 AttackDecay(t, 0.002, decay * p.decay);
        return v;
    });
}

// A soft plucked tone (triangle with a touch of its octave).
Buffer Pluck(double frequency, double seconds, double decay) {
    Osc a(Osc::Triangle), b(Osc::Sine);
    return Render(seconds, [&](double t) {
        return (0.8 * a.Next(frequency) + 0.3 * b.Next(2.0 * frequency)) * AttackDecay(t, 0.004, decay);
    });
}

Buffer Finish(Buffer b, double fadeOut = 0.02) {
    Fade(b, 0.002, fadeOut);
    Normalise(b, kPeak);
    return b;
}

// ---------------------------------------------------------------- pickups and chimes

// Two quick bright notes, the second a fourth up: the classic coin.
Buffer CoinPickup() {
    Buffer b;
    Osc s1(Osc::Square), s2(Osc::Square);
    OnePole soft1, soft2;
    Mix(b,
        Render(0.08,
               [&](double t) { return soft1.Next(s1.Next(Note(14)), 6000) * AttackDecay(t, 0.001, 0.2); }),
        0);
    Mix(b,
        Render(0.32,
               [&](double t) { return soft2.Next(s2.Next(Note(19)), 6000) * AttackDecay(t, 0.001, 0.09); }),
        0.07);
    Mix(b, Bell(Note(31), 0.3, 0.08, 0.3), 0.07, 0.25);
    return Finish(b);
}

// A metallic "shing": a rising ring over a bright noise swipe.
Buffer WeaponCollect() {
    Noise n(11);
    Svf f;
    Buffer b = Render(0.45, [&](double t) {
        const double cut = ExpSweep(t, 0.2, 2500, 9000);
        return f.Next(n.Next(), cut, 4.0).band * AttackDecay(t, 0.01, 0.08) * 0.6;
    });
    Osc ring(Osc::Sine), ring2(Osc::Sine);
    Mix(b,
        Render(0.45,
               [&](double t) {
                   const double fr = ExpSweep(t, 0.06, 1400, 2100);
                   return (ring.Next(fr) + 0.4 * ring2.Next(fr * 2.71)) * AttackDecay(t, 0.005, 0.14);
               }),
        0.02, 0.7);
    return Finish(b, 0.05);
}

// A short fanfare: up the major chord and a held top note.
Buffer FinishLine() {
    Buffer b;
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        Mix(b, Pluck(Note(notes[i]), i == 3 ? 0.7 : 0.25, i == 3 ? 0.3 : 0.1), 0.09 * i);
    Mix(b, Bell(Note(15), 0.7, 0.35, 0.5), 0.27, 0.3);
    return Finish(b, 0.1);
}

// The level-won jingle: a bright arpeggio that lands on a chord.
Buffer Success() {
    Buffer b;
    const int notes[] = {3, 7, 10, 15, 19};  // C5 E5 G5 C6 E6
    for (int i = 0; i < 5; ++i) Mix(b, Bell(Note(notes[i]), 0.5, 0.18, 0.6), 0.1 * i, 0.6);
    for (int n : {15, 19, 22}) Mix(b, Pluck(Note(n), 0.8, 0.35), 0.5, 0.4);
    return Finish(b, 0.15);
}

// Collecting a ring of the right colour: a pleasant two-note chime.
Buffer RingG() {
    Buffer b;
    Mix(b, Bell(Note(19), 0.6, 0.25), 0);           // E6
    Mix(b, Bell(Note(26), 0.55, 0.22), 0.06, 0.7);  // B6
    return Finish(b, 0.08);
}

// The alternating wing-collect chimes: a quick upward pair, the second one a step higher.
Buffer CollectA() {
    Buffer b;
    Mix(b, Bell(Note(19), 0.25, 0.09, 0.5), 0);
    Mix(b, Bell(Note(24), 0.3, 0.1, 0.5), 0.05);
    return Finish(b);
}
Buffer CollectB() {
    Buffer b;
    Mix(b, Bell(Note(22), 0.25, 0.09, 0.5), 0);
    Mix(b, Bell(Note(27), 0.3, 0.1, 0.5), 0.05);
    return Finish(b);
}

// A rising sparkle: five quick notes up a pentatonic scale.
Buffer Multiplier() {
    Buffer b;
    const int notes[] = {10, 12, 14, 17, 19};
    for (int i = 0; i < 5; ++i) Mix(b, Bell(Note(notes[i] + 12), 0.2, 0.06, 0.4), 0.05 * i, 0.7);
    return Finish(b, 0.05);
}

// A little pop as something is added.
Buffer WeaponAdd() {
    Osc o(Osc::Sine);
    return Finish(Render(
        0.2, [&](double t) { return o.Next(ExpSweep(t, 0.05, 300, 900)) * AttackDecay(t, 0.003, 0.05); }));
}

// ---------------------------------------------------------------- failures

// The death hit: a low thud that drops in pitch under a dull knock.
Buffer RingB() {
    Osc body(Osc::Sine);
    Noise n(5);
    OnePole dull;
    return Finish(
        Render(0.6,
               [&](double t) {
                   const double thump = body.Next(ExpSweep(t, 0.25, 120, 40)) * AttackDecay(t, 0.003, 0.18);
                   const double knock = dull.Next(n.Next(), 500) * AttackDecay(t, 0.001, 0.03) * 3.0;
                   return thump + knock;
               }),
        0.1);
}

// Right after the thud: a sad "wah-wah", two falling muted notes.
Buffer RingBB() {
    Buffer b;
    for (int i = 0; i < 2; ++i) {
        Osc o(Osc::Saw);
        Osc vib(Osc::Sine);
        OnePole f;
        const double base = Note(i == 0 ? -14 : -17);  // G3 then E3
        const double len = i == 0 ? 0.3 : 0.55;
        Mix(b,
            Render(len,
                   [&](double t) {
                       const double bend = i == 1 ? ExpSweep(t, len, 1.0, 0.94) : 1.0;
                       const double fr = base * bend * (1.0 + 0.012 * vib.Next(6.0));
                       const double cutoff = 400 + 1400 * AttackDecay(t, 0.05, 0.12);
                       return f.Next(o.Next(fr), cutoff) * AttackDecay(t, 0.02, len * 0.6);
                   }),
            0.28 * i);
    }
    return Finish(b, 0.08);
}

// Falling off the track: a whistle sliding down, then a soft landing thud.
Buffer FallDeath() {
    Osc w(Osc::Sine), body(Osc::Sine);
    Buffer b = Render(0.7, [&](double t) {
        return 0.6 * w.Next(ExpSweep(t, 0.7, 1500, 220)) * (t < 0.6 ? 1.0 : (0.7 - t) / 0.1);
    });
    Mix(b,
        Render(0.3,
               [&](double t) { return body.Next(ExpSweep(t, 0.2, 90, 40)) * AttackDecay(t, 0.003, 0.1); }),
        0.68);
    return Finish(b, 0.05);
}

// ---------------------------------------------------------------- jelly and colour

// The jelly splat: a wet squelch, a quick downward bend with a bubbly wobble and a splash of noise. The
// game plays it at about half pitch, so it is made bright enough to stay wet an octave down.
Buffer Blob() {
    Osc o(Osc::Sine), wobble(Osc::Sine);
    Noise n(7);
    Svf f;
    return Finish(Render(0.28,
                         [&](double t) {
                             const double fr = ExpSweep(t, 0.12, 900, 200) * (1.0 + 0.25 * wobble.Next(38.0));
                             const double body = o.Next(fr) * AttackDecay(t, 0.004, 0.07);
                             const double wet = f.Next(n.Next(), ExpSweep(t, 0.1, 3000, 700), 3.0).band *
                                                AttackDecay(t, 0.002, 0.04);
                             return body + 0.8 * wet;
                         }),
                  0.04);
}

// A thicker, lower squelch for colour blobs.
Buffer ColorBlob() {
    Osc o(Osc::Sine), wobble(Osc::Sine);
    Noise n(9);
    Svf f;
    Buffer b = Render(0.35, [&](double t) {
        const double fr = ExpSweep(t, 0.18, 450, 110) * (1.0 + 0.3 * wobble.Next(26.0));
        const double body = o.Next(fr) * AttackDecay(t, 0.006, 0.09);
        const double wet =
            f.Next(n.Next(), ExpSweep(t, 0.15, 1600, 300), 3.0).band * AttackDecay(t, 0.002, 0.05);
        return body + 0.7 * wet;
    });
    Osc pop(Osc::Sine);
    Mix(b,
        Render(
            0.06,
            [&](double t) { return pop.Next(ExpSweep(t, 0.06, 500, 1100)) * AttackDecay(t, 0.002, 0.02); }),
        0.16, 0.5);
    return Finish(b, 0.05);
}

// Passing through a colour tube: a swoosh that rises through the tube and a soft wet plop.
Buffer ColorDip() {
    Noise n(3);
    Svf f;
    Buffer b = Render(0.42, [&](double t) {
        const double cut = ExpSweep(t, 0.42, 500, 5000);
        const double env = std::sin(kPi * std::min(t / 0.42, 1.0));
        return f.Next(n.Next(), cut, 2.5).band * env * env;
    });
    Osc o(Osc::Sine);
    Mix(b,
        Render(0.12,
               [&](double t) { return o.Next(ExpSweep(t, 0.08, 380, 180)) * AttackDecay(t, 0.004, 0.04); }),
        0.1, 0.35);
    return Finish(b, 0.03);
}

// ---------------------------------------------------------------- motion

// The flying loop: airy wind with a slow swell and a soft hum, two seconds that repeat without a seam.
Buffer Flying() {
    constexpr double kLength = 2.0, kOverlap = 0.25;
    Noise n(21);
    Svf f, g;
    Osc hum(Osc::Sine), hum2(Osc::Sine);
    // Every periodic part completes whole cycles in the loop's length.
    Buffer b = Render(kLength + kOverlap, [&](double t) {
        const double swell = 0.5 + 0.5 * std::sin(2.0 * kPi * t / kLength);
        const double air = f.Next(n.Next(), 700 + 900 * swell, 1.2).band;
        const double hiss = g.Next(n.Next(), 3000, 0.7).band * 0.12;
        const double h = 0.18 * hum.Next(110.0) + 0.08 * hum2.Next(165.0);
        return (0.6 + 0.4 * swell) * (air + hiss) + h;
    });
    MakeLoop(b, kOverlap);
    Normalise(b, kPeak);
    return b;
}

// Getting faster: a noise whoosh and a saw sweeping up.
Buffer SpeedBoost() {
    Noise n(13);
    Svf f;
    Osc saw(Osc::Saw);
    OnePole soft;
    return Finish(Render(0.6,
                         [&](double t) {
                             const double env = AttackDecay(t, 0.15, 0.18);
                             const double whoosh = f.Next(n.Next(), ExpSweep(t, 0.4, 400, 6000), 1.5).band;
                             const double tone = soft.Next(saw.Next(ExpSweep(t, 0.4, 200, 800)), 2500) * 0.5;
                             return (whoosh + tone) * env;
                         }),
                  0.08);
}

// A wing beat: a soft "whup" of air, darkened so it thumps rather than hisses; the second one lower.
Buffer Flap(double centre, uint32_t seed) {
    Noise n(seed);
    Svf f;
    OnePole dark;
    return Finish(Render(0.16,
                         [&](double t) {
                             const double air =
                                 f.Next(n.Next(), centre * ExpSweep(t, 0.16, 1.4, 0.6), 1.5).band;
                             return dark.Next(air, 1800) * AttackDecay(t, 0.02, 0.035);
                         }),
                  0.03);
}
Buffer Flap1() {
    return Flap(700, 31);
}
Buffer Flap2() {
    return Flap(500, 37);
}

// ---------------------------------------------------------------- interface

// A soft button click: a tiny damped tick.
Buffer ButtonChoice() {
    Osc o(Osc::Sine);
    Noise n(17);
    OnePole f;
    return Finish(Render(0.07,
                         [&](double t) {
                             return o.Next(1800) * AttackDecay(t, 0.0008, 0.012) +
                                    0.3 * f.Next(n.Next(), 3000) * AttackDecay(t, 0.0005, 0.004);
                         }),
                  0.01);
}

Buffer Blip(int from, int to) {
    Buffer b;
    Mix(b, Pluck(Note(from), 0.08, 0.03), 0);
    Mix(b, Pluck(Note(to), 0.12, 0.04), 0.05);
    return Finish(b);
}
Buffer Next() {
    return Blip(10, 15);
}
Buffer Previous() {
    return Blip(15, 10);
}

// Spending coins: a cash-drawer clack and two falling coin notes.
Buffer CoinSpent() {
    Noise n(23);
    Svf f;
    Buffer b = Render(
        0.05, [&](double t) { return f.Next(n.Next(), 3000, 2.0).band * AttackDecay(t, 0.001, 0.01) * 2.0; });
    Mix(b, Bell(Note(24), 0.2, 0.06, 0.6), 0.03, 0.7);
    Mix(b, Bell(Note(19), 0.3, 0.1, 0.6), 0.1, 0.7);
    return Finish(b, 0.04);
}

}  // namespace

const std::vector<Sound>& AllSounds() {
    static const std::vector<Sound> sounds = {
        {"CoinPickup.wav", CoinPickup, "bright two-note coin"},
        {"WeaponCollect.wav", WeaponCollect, "metallic shing"},
        {"FinishLine.wav", FinishLine, "short fanfare"},
        {"Success.wav", Success, "success jingle"},
        {"RingB.wav", RingB, "low failure thud"},
        {"RingBB.wav", RingBB, "sad falling wah-wah"},
        {"Flying.wav", Flying, "seamless wind loop"},
        {"Multiplier.wav", Multiplier, "rising sparkle"},
        {"WeaponAdd.wav", WeaponAdd, "small pop"},
        {"FallDeath.wav", FallDeath, "falling whistle and thud"},
        {"ColorBlob.wav", ColorBlob, "thick squelch"},
        {"SpeedBoost.wav", SpeedBoost, "rising whoosh"},
        {"COL_A.wav", CollectA, "chime pair"},
        {"COL_B.wav", CollectB, "chime pair, higher"},
        {"Flap1.wav", Flap1, "wing puff"},
        {"Flap2.wav", Flap2, "wing puff, lower"},
        {"blob.wav", Blob, "wet squelch"},
        {"ColorDip.wav", ColorDip, "colour-dip swoosh"},
        {"RingG.wav", RingG, "pleasant ring chime"},
        {"ButtonChoice.wav", ButtonChoice, "soft click"},
        {"Next.wav", Next, "up blip"},
        {"Previous.wav", Previous, "down blip"},
        {"CoinSpent.wav", CoinSpent, "clack and falling coins"},
    };
    return sounds;
}

}  // namespace sfx
