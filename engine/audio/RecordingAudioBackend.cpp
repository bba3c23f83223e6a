/*
 * Writes each accepted voice call to a journal stamped with the current frame time, and beside it
 * keeps a map of the voices sounding now. The map supplies the clip name for updates and stops,
 * whose calls carry just an id. Clearing the journal leaves the map alone, so later calls for
 * running voices are still recorded.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioService.h"

#include <memory>

namespace ew {

void RecordingAudioBackend::Start(VoiceId voice, const AudioClip& clip, const VoiceParams& params) {
    m_Records.push_back({AudioRecord::Kind::Start, voice, clip.Name(), params, m_Time});
    m_Playing[voice] = {clip.Name(), params};
}

void RecordingAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
    auto it = m_Playing.find(voice);
    // A voice that was not started here, or has already stopped, leaves no record.
    if (it == m_Playing.end()) return;
    it->second.params = params;
    m_Records.push_back({AudioRecord::Kind::Update, voice, it->second.clip, params, m_Time});
}

void RecordingAudioBackend::Stop(VoiceId voice, bool finished) {
    auto it = m_Playing.find(voice);
    if (it == m_Playing.end()) return;
    // The record copies from the map entry, so it must be written before the erase.
    m_Records.push_back({finished ? AudioRecord::Kind::Finish : AudioRecord::Kind::Stop, voice, it->second.clip,
                         it->second.params, m_Time});
    m_Playing.erase(it);
}

void RecordingAudioBackend::SetListener(const Vector3& position, const Quaternion&, float volume) {
    m_ListenerPosition = position;
    m_ListenerVolume = volume;
}

std::vector<AudioRecord> RecordingAudioBackend::Starts(std::string_view clip) const {
    std::vector<AudioRecord> out;
    // An empty name matches the starts of all clips.
    for (auto& r : m_Records)
        if (r.kind == AudioRecord::Kind::Start && (clip.empty() || r.clip == clip)) out.push_back(r);
    return out;
}

bool RecordingAudioBackend::IsPlaying(std::string_view clip) const {
    for (auto& [id, s] : m_Playing)
        if (s.clip == clip) return true;
    return false;
}

RecordingAudioBackend& InstallRecordingAudio(App& app) {
    auto backend = std::make_unique<RecordingAudioBackend>();
    // Taken before the move empties the pointer. The service owns the back end, so the reference
    // holds until another one is set or the service goes away.
    RecordingAudioBackend& ref = *backend;
    AudioService::Of(app).SetBackend(std::move(backend));
    return ref;
}

} // namespace ew
