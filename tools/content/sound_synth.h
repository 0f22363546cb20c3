#pragma once
// Designed sounds, synthesised at build time from a recipe in package.json.
// A recipe is a list of layers mixed together; each layer is one oscillator
// (or noise) with a pitch sweep, an envelope and optionally a run of notes:
//
//   {"Seconds": 0.3, "Layers": [
//     {"Wave": "Square", "Frequency": 660, "EndFrequency": 990, "Start": 0, "Length": 0.12,
//      "Attack": 0.005, "Decay": 0.08, "Volume": 0.35, "Duty": 0.25},
//     {"Wave": "Noise", "Length": 0.05, "Decay": 0.02, "Volume": 0.2, "Lowpass": 0.3},
//     {"Wave": "Sine", "Notes": ["C5", "E5", "G5"], "NoteLength": 0.07, "Decay": 0.1, "Volume": 0.3}]}
//
// Music is the same with "Bpm" and per-layer "Sequence": ["C3:1", "-:1", "G3:2"]
// (note and beats, "-" a rest); the clip is as long as its longest sequence
// and loops seamlessly. Output is 16-bit mono WAV at 22050 Hz, deterministic.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ContentTool {

// False with `error` naming the fault in the recipe.
bool SynthesizeWav(const nlohmann::json& recipe, std::vector<uint8_t>& wav, std::string& error);

// "A4" -> 440 Hz; "C#3", "Bb2"; 0 for an unknown name.
double NoteFrequency(const std::string& note);

}  // namespace ContentTool
