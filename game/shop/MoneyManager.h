#pragma once
// The player's coin wallet. The balance lives in the device's preferences ("DONATE_COINS"), so
// every wallet of every scene shares it: each reads it when it starts and writes it through at
// every change. The label counts to each new balance over a few frames and flashes red when a
// payment is refused.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"

namespace ew {
class Text;
}

namespace ew::game {

class MoneyManager : public Component {
public:
    // The coin label; optional.
    Ref<Text> UIMoney;
    // The balance; never negative.
    int money = 0;
    // What the label shows while it counts; equal to money at rest.
    int oldMoney = 0;
    // A count is running.
    bool animated = false;
    // The label's normal colour, taken from the label at start.
    Color mainColor = Color::white;
    // Shapes the count; it must reach a value that moves the label by at least one coin.
    Curve curve = Curve::Linear(0.f, 0.f, 1.f, 1.f);

    void GiveMoney(int m);
    // False (with the red flash) when the balance is smaller than m; otherwise pays.
    bool SpendMoney(int m);
    // Whether the balance covers m; flashes red when not. Changes nothing.
    bool CheckMoney(int m);
    // Starts the count unless one runs, and stores the balance.
    void UpdateMoney();

    // The scene's wallet, or none.
    static MoneyManager* Find(const Scene& scene);

protected:
    void Start() override;
    void OnDisable() override;

private:
    // Reads the stored balance once.
    void Load();
    Routine MoneyAnimation();
    Routine NoMoney();
    void Flash();
    void Show(int value);
    // A negative amount is a caller's mistake, never a payment or a gift.
    bool Refused(int m, const char* operation) const;

    bool m_Loaded = false;
};

} // namespace ew::game
