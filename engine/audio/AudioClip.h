#pragma once
// A sound asset: a name, a length and (for generated or loaded sounds) its samples.
// Clips are immutable and shared by every source that plays them.
#include <memory>
#include <string>
#include <vector>

namespace ew {

class AudioClip {
public:
    // A clip known by name and length only (the headless build plays nothing it could hear).
    AudioClip(std::string name, float lengthSeconds);
    // Mono samples in -1..1 at the given rate; the length follows from them.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& Name() const { return m_Name; }
    float Length() const { return m_Length; }
    int SampleRate() const { return m_SampleRate; }
    const std::vector<float>& Samples() const { return m_Samples; }

private:
    std::string m_Name;
    float m_Length = 0.f;
    int m_SampleRate = 0;
    std::vector<float> m_Samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

AudioClipPtr MakeClip(std::string name, float lengthSeconds);
// A sine tone with short fades at both ends, for placeholder sounds.
AudioClipPtr MakeToneClip(std::string name, float lengthSeconds, float frequencyHz, int sampleRate = 22050);

} // namespace ew
