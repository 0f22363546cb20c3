/*
 * Turns a JSON recipe into WAV bytes in two passes. The first checks each layer and reduces it to
 * numbers and timed notes, lengthening the clip where needed; the second renders the notes into
 * one shared buffer of doubles, which is then soft limited and written as 16-bit samples. The mere
 * presence of Bpm makes the clip a loop: tails wrap round and the end fades are skipped. The
 * output vector is not touched until the whole recipe has been accepted.
 */
#include "tools/content/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/content/wav_writer.h"

namespace ContentTool {
namespace {
using nlohmann::json;
constexpr int kRate = 22050;
constexpr double kMaxSeconds = 60;


struct Note {
  double Start, Length, Frequency;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };

bool WaveOf(const std::string& name, Wave& out) {
  static const std::pair<const char*, Wave> names[] = {
      {"Sine", Wave::Sine}, {"Square", Wave::Square}, {"Triangle", Wave::Triangle}, {"Saw", Wave::Saw}, {"Noise", Wave::Noise}};
  for (const auto& [n, w] : names)
    if (name == n) {
      out = w;
      return true;
    }
  return false;
}

// Phase counts cycles, not radians, and only its fraction matters. Noise ignores the phase and
// advances the caller's generator state instead.
double Oscillator(Wave wave, double phase, double duty, uint32_t& noise) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(2 * std::numbers::pi * p);
    case Wave::Square: return p < duty ? 1.0 : -1.0;
    // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back: p = 0.75 gives 0.
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Saw: return 2 * p - 1;
    case Wave::Noise:
      noise = noise * 1664525u + 1013904223u;  // a fixed generator: the same bytes every build
      // The top 24 bits divided by 2^23 span 0 to just under 2, so the result lies in [-1, 1).
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return 0;
}

// Reads an optional number. A fault only ever turns `ok` false, so a caller can read several
// fields and test once; an out-of-range value is still returned and must not be used before that
// test. A missing key gives the fallback without a range check.
double Number(const json& j, const char* key, double fallback, double lo, double hi, bool& ok) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) {
    ok = false;
    return fallback;
  }
  const double v = j[key].get<double>();
  if (!(v >= lo && v <= hi)) ok = false;
  return v;
}

}  // namespace

double NoteFrequency(const std::string& note) {
  if (note.size() < 2) return 0;
  static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const char letter = note[0];
  if (letter < 'A' || letter > 'G') return 0;
  int semitone = offsets[letter - 'A'];
  size_t i = 1;
  if (note[i] == '#') ++semitone, ++i;
  else if (note[i] == 'b') --semitone, ++i;
  // Exactly one octave digit, 0 to 8, must remain after the letter and any accidental, so "C",
  // "A#" and "C10" all give 0.
  if (i >= note.size() || note[i] < '0' || note[i] > '8' || i + 1 != note.size()) return 0;
  const int octave = note[i] - '0';
  // MIDI numbering: A4 is (4 + 1) * 12 + 9 = 69, the 440 Hz reference. Cb4 has semitone -1 and
  // lands on 59, the same as B3.
  const int midi = (octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool SynthesizeWav(const json& recipe, std::vector<uint8_t>& wav, std::string& error) {
  if (!recipe.is_object() || !recipe.contains("Layers") || !recipe["Layers"].is_array() || recipe["Layers"].empty()) {
    error = "a recipe needs a list of Layers";
    return false;
  }
  bool ok = true;
  const double bpm = Number(recipe, "Bpm", 120, 20, 400, ok);
  const double beat = 60.0 / bpm;
  double seconds = Number(recipe, "Seconds", 0, 0, kMaxSeconds, ok);
  const double masterVolume = Number(recipe, "Volume", 1, 0, 1, ok);
  if (!ok) {
    error = "Bpm, Seconds or Volume out of range";
    return false;
  }

  struct Layer {
    Wave Kind;
    double Volume, Attack, Decay, Release, Sweep, Duty, Lowpass, Vibrato;
    std::vector<Note> Notes;
  };
  std::vector<Layer> layers;
  for (const json& l : recipe["Layers"]) {
    if (!l.is_object()) {
      error = "a layer must be an object";
      return false;
    }
    Layer layer{};
    if (!WaveOf(l.value("Wave", std::string("Sine")), layer.Kind)) {
      error = "unknown Wave " + l.value("Wave", std::string());
      return false;
    }
    layer.Volume = Number(l, "Volume", 0.3, 0, 1, ok);
    layer.Attack = Number(l, "Attack", 0.003, 0, 10, ok);
    layer.Decay = Number(l, "Decay", 0, 0, 60, ok);  // 0: no decay (held at full)
    layer.Release = Number(l, "Release", 0.01, 0, 10, ok);
    layer.Duty = Number(l, "Duty", 0.5, 0.05, 0.95, ok);
    layer.Lowpass = Number(l, "Lowpass", 1, 0.001, 1, ok);
    layer.Vibrato = Number(l, "Vibrato", 0, 0, 0.1, ok);
    const double start = Number(l, "Start", 0, 0, kMaxSeconds, ok);
    const double frequency = Number(l, "Frequency", 440, 10, 20000, ok);
    const double endFrequency = Number(l, "EndFrequency", frequency, 10, 20000, ok);
    // Kept as the log of a ratio so the glide covers equal musical steps in equal times: 660 to
    // 990 Hz passes about 808 Hz halfway. The same ratio bends every note of a Sequence or Notes
    // list, whatever its own pitch.
    layer.Sweep = std::log(endFrequency / frequency);
    if (l.contains("Sequence")) {
      if (!l["Sequence"].is_array()) ok = false;
      double at = start;
      for (const json& step : l.value("Sequence", json::array())) {
        const std::string text = step.is_string() ? step.get<std::string>() : std::string();
        const auto colon = text.find(':');
        const std::string name = text.substr(0, colon);
        // A step without a colon lasts one beat. atof gives 0 for text that is no number, which
        // the range check then rejects. At 120 Bpm a beat is 0.5 s, so "G3:2" lasts 1 s.
        const double beats = colon == std::string::npos ? 1.0 : std::atof(text.c_str() + colon + 1);
        if (!(beats > 0 && beats <= 64)) {
          error = "sequence step " + text + ": beats must be 0..64";
          return false;
        }
        if (name != "-") {
          const double f = NoteFrequency(name);
          if (f <= 0) {
            error = "unknown note " + name;
            return false;
          }
          layer.Notes.push_back({at, beats * beat, f});
        }
        // Rests advance the time too; they just add no note.
        at += beats * beat;
      }
      // Counts the beats alone, without the last note's release, so a loop keeps its exact musical
      // length.
      seconds = std::max(seconds, at);
    } else if (l.contains("Notes")) {
      const double length = Number(l, "NoteLength", 0.1, 0.001, 10, ok);
      double at = start;
      for (const json& n : l["Notes"]) {
        const double f = n.is_string() ? NoteFrequency(n.get<std::string>()) : 0;
        if (f <= 0) {
          error = "unknown note " + n.dump();
          return false;
        }
        layer.Notes.push_back({at, length, f});
        at += length;
      }
    } else {
      // By default the note runs to the end of the clip as known so far, which earlier layers may
      // have lengthened, so layer order matters here. With Seconds 0.3 and Start 0.1 it lasts 0.2
      // s.
      const double length = Number(l, "Length", seconds > start ? seconds - start : 0.1, 0.001, kMaxSeconds, ok);
      layer.Notes.push_back({start, length, frequency});
    }
    if (!ok) {
      error = "a layer number is out of range or not a number";
      return false;
    }
    for (const Note& n : layer.Notes) {
      // One-shots grow until every release fits. A loop takes its length from Seconds and its
      // sequences only, and longer notes wrap.
      if (!recipe.contains("Bpm")) seconds = std::max(seconds, n.Start + n.Length + layer.Release);
    }
    layers.push_back(std::move(layer));
  }
  seconds = std::min(seconds, kMaxSeconds);
  const auto count = static_cast<uint32_t>(std::max(1.0, seconds * kRate));
  std::vector<double> mix(count, 0.0);
  const bool looping = recipe.contains("Bpm");

  for (const Layer& layer : layers) {
    // Reseeded for each layer, so editing one layer leaves the noise of the others unchanged;
    // notes within a layer carry on the same run.
    uint32_t noise = 0x2545F491u;
    for (const Note& note : layer.Notes) {
      const auto first = static_cast<uint32_t>(note.Start * kRate);
      const double total = note.Length + layer.Release;
      const auto span = static_cast<uint32_t>(total * kRate);
      double phase = 0, smooth = 0;
      for (uint32_t k = 0; k < span; ++k) {
        // A loop's tail wraps onto its start, so the seam does not click.
        uint32_t i = first + k;
        if (i >= count) {
          if (!looping) break;
          // A remainder rather than a subtraction, since a note can be longer than the clip and
          // wrap more than once.
          i %= count;
        }
        const double t = static_cast<double>(k) / kRate;
        const double progress = std::min(1.0, t / note.Length);
        const double f = note.Frequency * std::exp(layer.Sweep * progress) *
                         (1 + layer.Vibrato * std::sin(2 * std::numbers::pi * 5.5 * t));
        // Phase is summed sample by sample because the frequency moves; f * t would make the wave
        // jump as the pitch changes.
        phase += f / kRate;
        double env = layer.Attack > 0 ? std::min(1.0, t / layer.Attack) : 1.0;
        // Exponential: after Decay seconds the level is about 37% of full.
        if (layer.Decay > 0) env *= std::exp(-t / layer.Decay);
        // The release is a straight line to zero starting at the note's end; the 1e-4 floor avoids
        // dividing by a zero Release.
        if (t > note.Length) env *= std::max(0.0, 1 - (t - note.Length) / std::max(layer.Release, 1e-4));
        double v = Oscillator(layer.Kind, phase, layer.Duty, noise);
        // One-pole low-pass: 1 lets the wave through unchanged, 0.3 closes 30% of the gap to it
        // each sample.
        smooth += (v - smooth) * layer.Lowpass;
        mix[i] += smooth * env * layer.Volume;
      }
    }
  }

  // Short fades at both ends of one-shots; loops keep their seam.
  if (!looping) {
    // At most 56 samples, about 2.5 ms. The quarter limit keeps the two fades apart in tiny clips,
    // and under four samples there is no fade at all.
    const uint32_t fade = std::min<uint32_t>(count / 4, kRate / 400 + 1);
    for (uint32_t i = 0; i < fade; ++i) {
      mix[i] *= static_cast<double>(i) / fade;
      mix[count - 1 - i] *= static_cast<double>(i) / fade;
    }
  }
  const uint32_t dataBytes = count * 2;
  wav.clear();
  wav.reserve(44 + dataBytes);
  PutWavHeader(wav, kRate, count);
  for (double v : mix) {
    // A soft limit keeps stacked layers from clipping harshly.
    const double limited = std::tanh(v * masterVolume * 1.2);
    PutWavSample(wav, static_cast<int16_t>(std::lround(limited * 32767)));
  }
  return true;
}

}  // namespace ContentTool
