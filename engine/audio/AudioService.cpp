/*
 * Keeps the list of sounding voices and turns it into back end calls. Sounds tied to a source and
 * sounds at a fixed point go through the same start step, which numbers the voice, works out its
 * parameters and announces it. At frame end voices advance, those past their clip's end are
 * dropped, and changed parameters are sent on, followed by the listener. The list is kept up
 * without a back end too, so playing queries work silently and a back end set later can pick the
 * voices up.
 */
#include "engine/audio/AudioService.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace ew {

AudioService::~AudioService() {
    if (m_Backend)
        for (auto& v : m_Voices) m_Backend->Stop(v.id, false);
}

AudioService& AudioService::Of(App& app) {
    if (auto* s = app.Service<AudioService>()) return *s;
    return app.SetService(std::make_unique<AudioService>(app));
}

void AudioService::SetBackend(std::unique_ptr<AudioBackend> backend) {
    m_Backend = std::move(backend);
    if (!m_Backend) return;
    // A back end installed in mid-frame has missed this frame's BeginFrame, so it gets the time
    // here, before any other call.
    m_Backend->BeginFrame(m_App.Time().UnscaledTime());
    Vector3 p;
    Quaternion q;
    if (ListenerPose(p, q)) m_Backend->SetListener(p, q, m_ListenerVolume);
    else m_Backend->SetListener(Vec3::zero, IdentityRotation(), m_ListenerVolume);
    // Voices keep their ids and last computed parameters. Start carries no position within the
    // clip, so the time already played stays known to the service alone.
    for (auto& v : m_Voices) m_Backend->Start(v.id, *v.clip, v.last);
}

void AudioService::SetListenerVolume(float volume) {
    if (std::isnan(volume)) return;
    m_ListenerVolume = std::clamp(volume, 0.f, 1.f);
}

VoiceId AudioService::PlayClipAtPoint(const AudioClipPtr& clip, const Vector3& position, float volume) {
    if (!clip) {
        m_App.GetLog().Warning("[Audio] - PlayClipAtPoint was called without a clip.");
        return 0;
    }
    Voice v;
    v.clip = clip;
    v.oneShot = true;
    v.point.volume = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    v.point.spatial = true;
    v.point.position = position;
    return Start(std::move(v));
}

VoiceId AudioService::StartSourceVoice(AudioSource& source, const AudioClipPtr& clip, bool oneShot,
                                       float volumeScale) {
    Voice v;
    v.source = Ref<AudioSource>(source);
    v.fromSource = true;
    v.oneShot = oneShot;
    v.clip = clip;
    // There is no upper limit, so a one-shot may exceed its source's volume; NaN makes it silent.
    v.volumeScale = std::isnan(volumeScale) ? 0.f : std::max(0.f, volumeScale);
    // One-shots skip this and pile up over each other. Walking backwards keeps the indexes still
    // to visit valid while StopAt erases.
    if (!oneShot) {
        // The main clip replaces the source's previous main clip.
        for (size_t i = m_Voices.size(); i-- > 0;)
            if (m_Voices[i].fromSource && !m_Voices[i].oneShot && m_Voices[i].source == &source) StopAt(i, false);
    }
    return Start(std::move(v));
}

VoiceId AudioService::Start(Voice v) {
    // Ids count up from 1, which leaves 0 free to mean that no voice was started.
    v.id = m_NextVoice++;
    v.startFrame = m_App.Time().FrameCount();
    v.last = ParamsOf(v);
    if (m_Backend) m_Backend->Start(v.id, *v.clip, v.last);
    m_Voices.push_back(std::move(v));
    return m_Voices.back().id;
}

bool AudioService::IsPlaying(VoiceId voice) const {
    return std::any_of(m_Voices.begin(), m_Voices.end(), [&](const Voice& v) { return v.id == voice; });
}

void AudioService::Stop(VoiceId voice) {
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].id == voice) return StopAt(i, false);
}

void AudioService::StopSource(const AudioSource& source) {
    for (size_t i = m_Voices.size(); i-- > 0;)
        if (m_Voices[i].fromSource && m_Voices[i].source.Get() == &source) StopAt(i, false);
}

bool AudioService::IsSourcePlaying(const AudioSource& source) const {
    return std::any_of(m_Voices.begin(), m_Voices.end(),
                       [&](const Voice& v) { return v.fromSource && v.source.Get() == &source; });
}

void AudioService::StopAt(size_t index, bool finished) {
    VoiceId id = m_Voices[index].id;
    m_Voices.erase(m_Voices.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_Backend) m_Backend->Stop(id, finished);
}

void AudioService::AddListener(AudioListener& listener) {
    for (auto& l : m_Listeners)
        if (l == &listener) return;
    m_Listeners.emplace_back(listener);
}

void AudioService::RemoveListener(AudioListener& listener) {
    // Entries whose listener no longer exists are swept out along with the one being removed.
    std::erase_if(m_Listeners, [&](const Ref<AudioListener>& l) { return !l || l == &listener; });
}

bool AudioService::ListenerPose(Vector3& position, Quaternion& rotation) const {
    for (auto& l : m_Listeners) {
        if (!l || !l->IsActiveAndEnabled()) continue;
        position = l->GetTransform().Position();
        rotation = l->GetTransform().Rotation();
        return true;
    }
    return false;
}

VoiceParams AudioService::ParamsOf(const Voice& v) const {
    VoiceParams p = v.point;
    if (v.fromSource) {
        if (const AudioSource* s = v.source.Get()) {
            p.volume = s->Volume() * v.volumeScale;
            p.pitch = s->Pitch();
            p.loop = !v.oneShot && s->Loop();
            p.spatial = s->Spatial();
            p.position = s->GetTransform().Position();
            p.minDistance = s->MinDistance();
            p.maxDistance = s->MaxDistance();
        } else {
            // With the source gone, the last known parameters stand in until the frame end stops
            // the voice.
            p = v.last;
        }
    }
    float rolloff = 1.f;
    Vector3 lp;
    Quaternion lq;
    if (p.spatial && ListenerPose(lp, lq)) {
        float d = glm::length(p.position - lp);
        // With distances 1 and 500, a voice 4 away plays at 1/4, one at 0.5 is clamped to 1 and
        // stays at full gain, and beyond 500 the factor holds at 1/500 instead of reaching zero.
        // The inner max keeps the clamp's bounds in order.
        rolloff = p.minDistance / std::clamp(d, p.minDistance, std::max(p.minDistance, p.maxDistance));
    }
    p.gain = p.volume * rolloff * m_ListenerVolume;
    return p;
}

void AudioService::OnFrameBegin() {
    if (m_Backend) m_Backend->BeginFrame(m_App.Time().UnscaledTime());
}

void AudioService::OnFrameEnd() {
    const double dt = m_App.Time().UnscaledDeltaTime();
    const int64_t frame = m_App.Time().FrameCount();
    for (size_t i = m_Voices.size(); i-- > 0;) {
        Voice& v = m_Voices[i];
        if (v.fromSource && !v.source) {
            StopAt(i, false);
            continue;
        }
        // Without this a new voice would be charged for frame time that passed before it started.
        if (v.startFrame == frame) continue;
        VoiceParams p = ParamsOf(v);
        // Pitch doubles as speed: at pitch 2 a 0.5 s frame advances the clip by 1 s, and at pitch
        // 0 the voice stands still and does not finish.
        v.played += dt * std::fabs(p.pitch);
        const double length = v.clip->Length();
        // The small tolerance keeps rounding in the summed frame times from holding a voice for
        // one frame too many.
        if (!p.loop && v.played + 1e-6 >= length) {
            StopAt(i, true);
            continue;
        }
        // Wrapping keeps the position inside the clip, so switching looping off later lets the
        // current pass play out. A zero length is skipped because fmod by zero gives NaN.
        if (p.loop && length > 0.0) v.played = std::fmod(v.played, length);
    }
    // A second pass, so that voices started this frame also pick up moves and volume changes made
    // since their start.
    for (auto& v : m_Voices) {
        VoiceParams p = ParamsOf(v);
        if (p == v.last) continue;
        v.last = p;
        if (m_Backend) m_Backend->Update(v.id, p);
    }
    if (m_Backend) {
        Vector3 lp{0.f};
        Quaternion lq = IdentityRotation();
        // The result can be ignored: without an active listener the pose is left untouched and the
        // defaults above are sent.
        ListenerPose(lp, lq);
        m_Backend->SetListener(lp, lq, m_ListenerVolume);
    }
}

} // namespace ew
