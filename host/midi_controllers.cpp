// The controller map's tables and its builder.
#include "host/midi_controllers.h"

// Read by the MIDI input thread while ApplyMidiControllerMap rewrites it. Each entry is a knob's
// controller number 0..127, kNoController, or a custom number outside 0..127 that matches nothing.
Relaxed<uint32_t> g_midiControllerMap[kControllerKnobs];

// Only the first 52 knobs are listed here. Aggregate initialization leaves entries 52..84 null,
// and null marks a knob with no sound-bank array.
uint8_t* const g_paramBankArrays[kControllerKnobs] = {
    g_soundBank[kParamOsc1Wave],        g_soundBank[kParamOsc1Tune],
    g_soundBank[kParamOsc1KeyTrack],    g_soundBank[kParamOsc1PulseWidth],
    g_soundBank[kParamOsc1Pwm],         g_soundBank[kParamOsc2On],
    g_soundBank[kParamOsc2Wave],        g_soundBank[kParamOsc2Tune],
    g_soundBank[kParamOsc2FineTune],    g_soundBank[kParamOsc2KeyTrack],
    g_soundBank[kParamOsc2FmAmount],    g_soundBank[kParamOscSync],
    g_soundBank[kParamRingMod],         g_soundBank[kParamOsc2Volume],
    g_soundBank[kParamOsc3On],          g_soundBank[kParamOsc3Wave],
    g_soundBank[kParamOsc3Tune],        g_soundBank[kParamOsc3FineTune],
    g_soundBank[kParamOsc3Volume],      g_soundBank[kParamAmpAttack],
    g_soundBank[kParamAmpDecay],        g_soundBank[kParamAmpSustain],
    g_soundBank[kParamAmpRelease],      g_soundBank[kParamAmpGain],
    g_soundBank[kParamFilterOn],        g_soundBank[kParamFilterCutoff],
    g_soundBank[kParamFilterResonance], g_soundBank[kParamFilterType],
    g_soundBank[kParamFilterKeyTrack],  g_soundBank[kParamFilterAttack],
    g_soundBank[kParamFilterDecay],     g_soundBank[kParamFilterSustain],
    g_soundBank[kParamFilterRelease],   g_soundBank[kParamFilterGain],
    g_soundBank[kParamLfoOn],           g_soundBank[kParamLfoDestination],
    g_soundBank[kParamLfoShape],        g_soundBank[kParamLfoDepth],
    g_soundBank[kParamLfoRate],         g_soundBank[kParamUserEnvOn],
    g_soundBank[kParamUserEnvDestination], g_soundBank[kParamUserEnvAttack],
    g_soundBank[kParamUserEnvDecay],    g_soundBank[kParamUserEnvSustain],
    g_soundBank[kParamUserEnvRelease],  g_soundBank[kParamUserEnvGain],
    g_soundBank[kParamVibratoDelay],    g_soundBank[kParamVibratoDepth],
    g_soundBank[kParamVibratoRate],     g_soundBank[kParamPortamento],
    g_soundBank[kParamGateTime],        g_soundBank[kParamDistortion],
    // 52..84: the mixer settings have no bank array.
};

// Each entry is the kind passed to ControllerValueForKind for that knob. For example, the on
// switches 5, 14, 24, 34 and 39 are kind 2, which turns 0..63 into 0 and 64..127 into 1. The pans
// 61..68 are kind 8, the only kind that goes below zero.
const uint8_t g_paramKinds[kControllerKnobs] = {
    1, 3, 2, 4, 4, 2, 1, 3, 3, 2,  // 0..9
    4, 2, 2, 4, 2, 1, 3, 3, 4, 4,  // 10..19
    4, 4, 4, 4, 2, 4, 4, 5, 2, 4,  // 20..29
    4, 4, 4, 4, 2, 6, 6, 4, 4, 2,  // 30..39
    1, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 40..49
    4, 4,                          // 50..51
    7, 7, 7, 7, 7, 7, 7, 7, 7,     // 52..60 volumes and master
    8, 8, 8, 8, 8, 8, 8, 8,        // 61..68 pans
    9, 9, 9, 9, 9, 9, 9, 9,        // 69..76 first sends
    9, 9, 9, 9, 9, 9, 9, 9,        // 77..84 second sends
};

namespace {
// Knobs 0..51 -> 12..63, 52..72 -> 70..90, 73..84 -> 102..113.
constexpr std::array<uint8_t, kControllerKnobs> MakeFactoryMap() {
    std::array<uint8_t, kControllerKnobs> m{};
    // The three ranges leave controllers 64..69 and 91..101 unused: knob 51 takes 63, knob 52
    // takes 52 + 18 = 70, knob 72 takes 90, knob 73 takes 73 + 29 = 102 and knob 84 takes 113.
    // Every factory number is therefore distinct and below 128.
    for (int p = 0; p < kControllerKnobs; ++p) m[p] = uint8_t(p < 52 ? 12 + p : p < 73 ? p + 18 : p + 29);
    return m;
}
}  // namespace

const std::array<uint8_t, kControllerKnobs> g_factoryControllerMap = MakeFactoryMap();

// Strictly increasing, so no knob gets two rows. Row 0 drives knob 1 (OSC1 Tune) and row 35 drives
// knob 60 (Master volume). Knobs missing here, such as 0 or 2, get no controller in custom mode.
const uint8_t g_customControllerKnob[kCustomControllers] = {
    1,  3,  4,  7,  10, 16, 19, 20, 21, 22, 23, 25, 26, 29, 30, 31, 32, 33,
    37, 38, 41, 42, 43, 44, 45, 49, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
};

const char* const g_customControllerNames[kCustomControllers] = {
    "OSC1 Tune",        "OSC1 Pulse Width", "OSC1 PWM",         "OSC2 Tune",         "OSC2 FM amount",
    "OSC3 Tune",        "AMPLIFIER Attack", "AMPLIFIER Decay",  "AMPLIFIER Sustain", "AMPLIFIER Release",
    "AMPLIFIER Gain",   "FILTER Cutoff",    "FILTER Resonance", "FILTER Attack",     "FILTER Decay",
    "FILTER Sustain",   "FILTER Release",   "FILTER Gain",      "LFO Depth",         "LFO Rate",
    "EG Attack",        "EG Decay",         "EG Sustain",       "EG Release",        "EG Gain",
    "Portamento",       "Distortion",       "Channel 1 volume", "Channel 2 volume",  "Channel 3 volume",
    "Channel 4 volume", "Channel 5 volume", "Channel 6 volume", "Channel 7 volume",  "Channel 8 volume",
    "Master volume",
};

const char* const g_controllerKnobNames[kControllerKnobs] = {
    // 0..18 the oscillators
    "OSC1 Wave",
    "OSC1 Tune",
    "OSC1 Key tracking",
    "OSC1 Pulse Width",
    "OSC1 PWM",
    "OSC2 On",
    "OSC2 Wave",
    "OSC2 Tune",
    "OSC2 Fine tune",
    "OSC2 Key tracking",
    "OSC2 FM amount",
    "OSC2 Sync",
    "OSC2 Ring modulation",
    "OSC2 Volume",
    "OSC3 On",
    "OSC3 Wave",
    "OSC3 Tune",
    "OSC3 Fine tune",
    "OSC3 Volume",
    // 19..23 the amplifier
    "AMPLIFIER Attack",
    "AMPLIFIER Decay",
    "AMPLIFIER Sustain",
    "AMPLIFIER Release",
    "AMPLIFIER Gain",
    // 24..33 the filter
    "FILTER On",
    "FILTER Cutoff",
    "FILTER Resonance",
    "FILTER Mode",
    "FILTER Key tracking",
    "FILTER Attack",
    "FILTER Decay",
    "FILTER Sustain",
    "FILTER Release",
    "FILTER Gain",
    // 34..38 the LFO
    "LFO On",
    "LFO Destination",
    "LFO Wave",
    "LFO Depth",
    "LFO Rate",
    // 39..45 the user envelope
    "EG On",
    "EG Destination",
    "EG Attack",
    "EG Decay",
    "EG Sustain",
    "EG Release",
    "EG Gain",
    // 46..51 vibrato and the program section
    "VIBRATO Delay",
    "VIBRATO Depth",
    "VIBRATO Rate",
    "Portamento",
    "Key off",
    "Distortion",
    // 52..60 volumes and master
    "Channel 1 volume",
    "Channel 2 volume",
    "Channel 3 volume",
    "Channel 4 volume",
    "Channel 5 volume",
    "Channel 6 volume",
    "Channel 7 volume",
    "Channel 8 volume",
    "Master volume",
    // 61..68 pans
    "Channel 1 pan",
    "Channel 2 pan",
    "Channel 3 pan",
    "Channel 4 pan",
    "Channel 5 pan",
    "Channel 6 pan",
    "Channel 7 pan",
    "Channel 8 pan",
    // 69..76 first sends
    "Channel 1 send 1",
    "Channel 2 send 1",
    "Channel 3 send 1",
    "Channel 4 send 1",
    "Channel 5 send 1",
    "Channel 6 send 1",
    "Channel 7 send 1",
    "Channel 8 send 1",
    // 77..84 second sends
    "Channel 1 send 2",
    "Channel 2 send 2",
    "Channel 3 send 2",
    "Channel 4 send 2",
    "Channel 5 send 2",
    "Channel 6 send 2",
    "Channel 7 send 2",
    "Channel 8 send 2",
};

void ApplyMidiControllerMap() {
    uint32_t map[kControllerKnobs];
    // Factory mode ignores the custom set, so the stored numbers survive a switch back to custom.
    if (g_useCustomControllers == 0) {
        for (int p = 0; p < kControllerKnobs; ++p) map[p] = g_factoryControllerMap[p];
    } else {
        // Custom mode first clears every knob, so only the 36 knobs named in
        // g_customControllerKnob can be driven; a number entered in two rows is stored for both
        // knobs.
        for (uint32_t& m : map) m = kNoController;
        // A number outside 0..127 (while the user types) is kept: it never
        // matches a controller.
        for (int r = 0; r < kCustomControllers; ++r) map[g_customControllerKnob[r]] = uint32_t(g_customControllerSet[r].load());
    }
    for (int p = 0; p < kControllerKnobs; ++p) g_midiControllerMap[p] = map[p];
}

namespace {
// Scales v by fraction / 2^32 through the high 32 bits of the 64-bit product, rounding down; a
// fraction below 2^32 keeps the result at most v, and v = 0 gives 0.
uint32_t HighWord(uint32_t v, uint32_t fraction) { return uint32_t((uint64_t(v) * fraction) >> 32); }
}  // namespace

// Kinds 1, 5 and 6 divide and floor with a minimum of 1. For kind 1, v = 10 gives 10 / 21 = 0,
// raised to 1, and v = 127 gives 6. Kind 5 gives 1 for 0..49, and kind 6 also caps at 4, so 127 /
// 21 = 6 becomes 4.
int32_t ControllerValueForKind(uint32_t kind, uint32_t v) {
    switch (kind) {
    case 1: return v / 21 < 1 ? 1 : int32_t(v / 21);
    case 2: return int32_t(v / 64);
    case 3: {
        const uint64_t x = uint64_t(v) * 0xA1428509u;
        // Kind 3 rounds the scaled value up when the dropped low 32 bits are at least 0x20000000,
        // one eighth of a step; v = 0 still gives 0.
        return int32_t(x >> 32) + (uint32_t(x) >= 0x20000000u ? 1 : 0);
    }
    // Kinds 4, 7 and 9 add 1 to the floored value, so v = 0 gives 1, never 0.
    case 4: return int32_t(HighWord(v, 0xA1428509u)) + 1;
    case 5: return v / 25 < 1 ? 1 : int32_t(v / 25);
    case 6: return v / 21 < 1 ? 1 : v / 21 > 4 ? 4 : int32_t(v / 21);
    case 7: return int32_t(HighWord(v, 0x70E1C386u)) + 1;
    // Kind 8 uses kind 9's scale shifted down by 20, so v = 0 gives -19.
    case 8: return int32_t(HighWord(v, 0x50A14284u)) + 1 - 20;
    case 9: return int32_t(HighWord(v, 0x50A14284u)) + 1;
    // Any kind outside 1..9, including 0, gives -1.
    default: return -1;
    }
}
