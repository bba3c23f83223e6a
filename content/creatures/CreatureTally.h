#pragma once
// Counts the creatures a device has held during its run: its own and the copies of other
// players', each body once however long it stays.
#include "engine/core/Component.h"

#include <memory>
#include <set>

namespace ew {
class App;
struct LifeToken;
} // namespace ew

namespace ew::content {

class CreatureTally final : public Component {
public:
    int Seen() const { return static_cast<int>(m_Seen.size()); }
    // Looks at the creatures now (it also does so on its own a few times a second).
    void Look();

protected:
    void Update() override;

private:
    // The bodies' life tokens: a token outlives its body, so a new body is never taken for an old one.
    std::set<std::shared_ptr<LifeToken>> m_Seen;
    float m_SinceLook = 0.f;
};

// Puts a tally on the device, on an object that survives scene changes.
CreatureTally& StartCreatureTally(App& app);

} // namespace ew::content
