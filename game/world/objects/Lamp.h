#pragma once
// A lamp every player of the room sees lit or dark alike. It lights itself at night (in the modes
// that follow the time of day; every mode does so once when it starts) and any player switches it
// by hand; a copy that is not the owner's asks the owner whether it is lit.
#include "engine/core/Object.h"
#include "game/player/InteractableObject.h"
#include "game/player/SoundPlayer.h"

#include <cstdint>

namespace ew {
class AudioSource;
class Light;
} // namespace ew

namespace ew::game {

class Lamp : public InteractableObject, public net::InstantiateObserver {
public:
    enum class Mode : std::int32_t { TimeOfDay_Dependent = 0, Manual = 5, Both = 10 };
    static constexpr const char* kNoLightError = "No Light component assigned to this Lamp!";

    Mode m_Mode = Mode::TimeOfDay_Dependent;
    Ref<Light> m_Light;
    Ref<AudioSource> m_AudioSource;
    SoundPlayer m_ToggleAudio;

    // The light is assigned and on.
    bool State() const;

    void OnInteract(PlayerEventHandler& player) override;
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) override;

    void InteractRPC(bool light);
    void AskStateRPC(const net::MessageInfo& info);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool FollowsTimeOfDay() const { return m_Mode == Mode::TimeOfDay_Dependent || m_Mode == Mode::Both; }
    // Lit at night, dark by day.
    void OnChanged_TimeOfDay();
    void SetLight(bool on);
    net::NetworkView* View() const;
    net::NetworkView* InRoomView() const;

    bool m_Listening = false;
};

} // namespace ew::game
