#include "game/shop/MoneyManager.h"

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "game/frontend/PrivacyTerms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ew::game {

namespace {
constexpr Color kRefusedColor{1.f, 0.f, 0.f, 1.f};
constexpr float kCountSeconds = 3.f;
constexpr int kSingleSteps = 10;
} // namespace

MoneyManager* MoneyManager::Find(const Scene& scene) { return scene.FindFirstComponent<MoneyManager>(true); }

void MoneyManager::Start() {
    Load();
    if (Text* label = UIMoney.Get()) {
        mainColor = label->GetColor();
        Show(money);
    }
}

void MoneyManager::Load() {
    if (m_Loaded) return;
    m_Loaded = true;
    Preferences& prefs = GetApp().Prefs();
    if (!prefs.HasKey(kCoinsKey)) {
        money = 0;
        prefs.SetInt(kCoinsKey, 0);
        prefs.Save();
    } else {
        // Two defaults tell a stored number from a value of another kind.
        const int stored = prefs.GetInt(kCoinsKey, -1);
        if (stored != prefs.GetInt(kCoinsKey, -2) || stored < 0) {
            // Left as it is: the next change writes a sound balance over it.
            GetLog().Warning("[MoneyManager] - The stored coin balance is not a count of coins; showing 0");
            money = 0;
        } else {
            money = stored;
        }
    }
    oldMoney = money;
}

void MoneyManager::OnDisable() {
    // A count stopped half-way would never end and keep every later one from starting.
    animated = false;
    oldMoney = money;
    if (Text* label = UIMoney.Get()) {
        Show(money);
        label->SetColor(mainColor);
    }
}

bool MoneyManager::Refused(int m, const char* operation) const {
    if (m >= 0) return false;
    GetLog().Warning("[MoneyManager] - {}({}) refused: amounts of coins are never negative", operation, m);
    return true;
}

void MoneyManager::GiveMoney(int m) {
    if (Refused(m, "GiveMoney")) return;
    // A wallet asked before it started would pay from nothing and write that over the balance.
    Load();
    oldMoney = money;
    money = static_cast<int>(std::min<std::int64_t>(std::int64_t{money} + m, std::numeric_limits<int>::max()));
    UpdateMoney();
}

bool MoneyManager::SpendMoney(int m) {
    if (Refused(m, "SpendMoney")) return false;
    Load();
    if (money < m) {
        Flash();
        return false;
    }
    oldMoney = money;
    money -= m;
    UpdateMoney();
    return true;
}

bool MoneyManager::CheckMoney(int m) {
    if (Refused(m, "CheckMoney")) return false;
    Load();
    if (money < m) {
        Flash();
        return false;
    }
    return true;
}

void MoneyManager::UpdateMoney() {
    if (!IsActiveAndEnabled()) {
        // Nothing counts on a label nobody sees: it shows the balance at once.
        oldMoney = money;
        Show(money);
    } else if (!animated) {
        animated = true;
        StartRoutine(MoneyAnimation());
    }
    Preferences& prefs = GetApp().Prefs();
    prefs.SetInt(kCoinsKey, money);
    prefs.Save();
}

void MoneyManager::Flash() {
    if (IsActiveAndEnabled()) StartRoutine(NoMoney());
}

void MoneyManager::Show(int value) {
    if (Text* label = UIMoney.Get()) label->SetText(std::to_string(value));
}

Routine MoneyManager::MoneyAnimation() {
    float t = 0.f;
    while (oldMoney != money) {
        if (std::abs(std::int64_t{money} - oldMoney) < kSingleSteps) {
            oldMoney += money > oldMoney ? 1 : -1;
        } else {
            t += Time().DeltaTime();
            // In doubles: a blend at 1 lands exactly on the balance, however large.
            const double f = curve.Evaluate(t / kCountSeconds);
            oldMoney = static_cast<int>(std::trunc(oldMoney + (static_cast<double>(money) - oldMoney) * f));
        }
        Show(oldMoney);
        co_await NextFrame{};
    }
    animated = false;
}

Routine MoneyManager::NoMoney() {
    float s = 0.f;
    while (true) {
        s += 2.f * Time().DeltaTime();
        if (Text* label = UIMoney.Get()) label->SetColor(Lerp(kRefusedColor, mainColor, s));
        if (s >= 1.f) co_return;
        co_await NextFrame{};
    }
}

} // namespace ew::game
