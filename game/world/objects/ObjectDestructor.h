#pragma once
// Removes its object after a while: for everybody through the room service when the object is
// networked (only the owner's copy counts down), else on this device.
#include "engine/core/Routine.h"
#include "net/client/NetworkService.h"

namespace ew::game {

class ObjectDestructor : public net::NetworkBehaviour {
public:
    float m_TimeOut = 1.f; // seconds
    bool m_DetachChildren = false;

    void DestroyNow();
    void DestroyNowNetwork();

protected:
    void Start() override;

private:
    Routine C_DestroyAfterTimeOut(bool networked);
    void DetachChildren();
};

} // namespace ew::game
