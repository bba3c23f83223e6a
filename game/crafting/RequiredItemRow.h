#pragma once
// One row of the recipe panel's table of required items: units per crafted unit, the item, the
// total for the desired amount and what the player has, in red when it is not enough.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <string>

namespace ew {
class Text;
}

namespace ew::game {

class RequiredItemRow : public Component {
public:
    Ref<Text> m_Amount;
    Ref<Text> m_Type;
    Ref<Text> m_Total;
    Ref<Text> m_Have;
    Color m_HaveEnoughColor = Color::white;
    Color m_DontHaveEnoughColor{1.f, 0.f, 0.f, 1.f};

    // An empty name blanks the row.
    void Set(int amount, const std::string& type, int total, int have);
    void Blank() { Set(0, "", 0, 0); }
};

} // namespace ew::game
