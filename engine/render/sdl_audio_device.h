#pragma once
// The SDL audio device: SDL2_mixer opens the output and decodes the formats
// it knows (OGG) into clips; our mixer fills its stream, so volume, pitch and
// looping behave exactly as under the null device.
#include <memory>

#include "engine/audio/audio_system.h"

namespace Engine {

// Nullptr (logged) when no audio output can be opened; the caller keeps the null device.
std::unique_ptr<Audio::AudioDevice> OpenSdlAudioDevice();

}  // namespace Engine
