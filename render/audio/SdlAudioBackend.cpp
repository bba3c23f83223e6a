#include "render/audio/SdlAudioBackend.h"

#include <SDL.h>

namespace ew::render {
namespace {
constexpr double kAheadSeconds = 0.08; // what stays queued: more than a slow frame, little delay
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Warning("[Audio] - No sound: {0}", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log.Warning("[Audio] - No sound device: {0}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(device, have.freq));
}

SdlAudioBackend::~SdlAudioBackend() {
    SDL_CloseAudioDevice(m_Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::BeginFrame(double) {
    const int rate = m_Mixer.OutputRate();
    const auto queuedFrames = static_cast<int>(SDL_GetQueuedAudioSize(m_Device) / (2 * sizeof(float)));
    const int wanted = static_cast<int>(kAheadSeconds * rate) - queuedFrames;
    if (wanted <= 0) return;
    m_Buffer.resize(static_cast<size_t>(wanted) * 2);
    m_Mixer.Mix(m_Buffer.data(), wanted);
    SDL_QueueAudio(m_Device, m_Buffer.data(), static_cast<Uint32>(m_Buffer.size() * sizeof(float)));
}

} // namespace ew::render
