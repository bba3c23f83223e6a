/*
 * Opens a sound device through SDL and keeps its queue topped up from the mixer. Open starts the
 * audio subsystem and then the device; after that each BeginFrame measures what is still queued
 * and mixes only the shortfall. The destructor undoes both steps in reverse order.
 */
#include "render/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace ew::render {
namespace {
constexpr double kAheadSeconds = 0.08; // what stays queued: more than a slow frame, little delay

// The sound libraries write every step of a failed device probe straight to stderr (eight lines
// on a machine without a sound card); while this lives, those lines go nowhere.
class QuietStderr {
public:
    QuietStderr() {
        // Text already buffered belongs on the real stderr, so it goes out before the switch. The
        // redirection holds for the whole process, other threads included.
        std::fflush(stderr);
        m_Saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Done only with a saved copy in hand, as stderr could not be restored otherwise.
        if (m_Saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (m_Saved < 0) return;
        dup2(m_Saved, STDERR_FILENO);
        close(m_Saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_Saved = -1;
};

} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(Log& log, std::string& why) {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    std::string failure;
    {
        const QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = fmt::format("the sound system did not start: {}", SDL_GetError());
        } else {
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 1024;
            // No changes are allowed, so SDL converts for the device itself and the mixer can
            // count on stereo floats.
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device == 0) {
                failure = fmt::format("no sound device: {}", SDL_GetError());
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    // Reported after the block above, once stderr is back; inside it a line written there would be
    // lost.
    if (device == 0) {
        log.Warning("[Audio] - No sound: {0}", failure);
        why = failure;
        return nullptr;
    }
    // SDL opens devices paused; without this the queue would never drain.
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
    // At 44100 Hz the target is 3528 frames, so with 3000 still queued 528 are mixed.
    const int wanted = static_cast<int>(kAheadSeconds * rate) - queuedFrames;
    if (wanted <= 0) return;
    m_Buffer.resize(static_cast<size_t>(wanted) * 2);
    m_Mixer.Mix(m_Buffer.data(), wanted);
    SDL_QueueAudio(m_Device, m_Buffer.data(), static_cast<Uint32>(m_Buffer.size() * sizeof(float)));
}

} // namespace ew::render
