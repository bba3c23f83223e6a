#pragma once
// Base of everything a weak handle can point at, and the weak handle itself.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace ew {

class EngineObject;

// Shared between an object and every handle to it; the object clears it when it dies.
struct LifeToken {
    EngineObject* target = nullptr;
};

class EngineObject {
public:
    EngineObject() : m_Token(std::make_shared<LifeToken>(LifeToken{this})) {}
    virtual ~EngineObject() { m_Token->target = nullptr; }
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    const std::shared_ptr<LifeToken>& Token() const { return m_Token; }

protected:
    // Called by the owner just before deleting, so handles read as none during the teardown.
    void Expire() { m_Token->target = nullptr; }

private:
    std::shared_ptr<LifeToken> m_Token;
};

// Weak handle to a scene object or component: reads as none once the target is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_Ptr(target) {
        if (target) m_Token = target->Token();
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_Token(other.TokenRef()), m_Ptr(other.Get()) {
        if (!m_Ptr) m_Token.reset();
    }

    T* Get() const { return (m_Token && m_Token->target) ? m_Ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { m_Token.reset(); m_Ptr = nullptr; }

    // Two handles are equal when they point at the same live object (all dead handles are equal).
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    template <typename U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    const std::shared_ptr<LifeToken>& TokenRef() const { return m_Token; }

private:
    std::shared_ptr<LifeToken> m_Token;
    T* m_Ptr = nullptr;
};

} // namespace ew
