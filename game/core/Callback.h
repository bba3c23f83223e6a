#pragma once
// The callables held by every event list, and the list itself.
//
// A Delegate is one of three things, each with an identity so that it can be removed again:
//  - a member function of an object: identity = object + member function. Bound to a scene object or
//    component it holds that object's life token; bound to a plain object held by shared_ptr it holds
//    a weak pointer. It is never called once its object is gone, and lists drop it.
//  - a plain function: identity = the function.
//  - a lambda with an owner whose life guards it (or explicitly Unowned): identity = the stored closure,
//    which copies share. Keep the Delegate you added to be able to remove it.
#include "engine/core/Object.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace ew::game {

namespace detail {

// Room for any member function pointer of a single-inheritance class (two words on this ABI).
struct TargetBytes {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const TargetBytes&) const = default;
};

template <typename PM> struct MemberClass;
template <typename C, typename F> struct MemberClass<F C::*> { using type = C; };

} // namespace detail

template <typename Signature> class Delegate;
template <typename Signature> class CallbackList;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;

    // A member function of a scene object or component (anything with a life token).
    template <typename T, typename PM>
        requires std::is_member_function_pointer_v<PM> && std::is_base_of_v<EngineObject, T>
    Delegate(T& object, PM method) {
        if (!BindMember(&object, method)) return;
        m_Keep = object.Token();
        m_Life = object.Token().get();
    }

    // A member function of a plain object owned through shared_ptr; guarded by a weak pointer.
    template <typename T, typename PM>
        requires std::is_member_function_pointer_v<PM>
    Delegate(const std::shared_ptr<T>& object, PM method) {
        if (!object || !BindMember(object.get(), method)) return;
        auto owner = std::make_shared<const std::weak_ptr<const void>>(object);
        m_WeakOwner = owner.get();
        m_Keep = std::move(owner);
    }

    // A plain function.
    template <typename F>
        requires std::is_function_v<F>
    Delegate(F* function) {
        if (!function) return;
        static_assert(sizeof(F*) <= sizeof(detail::TargetBytes));
        std::memcpy(m_Target.bytes, &function, sizeof function);
        m_Invoke = &InvokeFunction<F>;
    }

    // A lambda that lives no longer than its owner, a scene object or component.
    template <typename F>
        requires(!std::is_member_function_pointer_v<std::decay_t<F>>) &&
                std::is_invocable_v<std::decay_t<F>&, const Args&...>
    Delegate(const EngineObject& owner, F&& lambda) {
        auto& box = BindClosure(std::forward<F>(lambda));
        box.token = owner.Token();
        m_Life = box.token.get();
    }

    // A lambda that lives no longer than a plain object owned through shared_ptr.
    template <typename T, typename F>
        requires(!std::is_member_function_pointer_v<std::decay_t<F>>) &&
                std::is_invocable_v<std::decay_t<F>&, const Args&...>
    Delegate(const std::shared_ptr<T>& owner, F&& lambda) {
        if (!owner) return;
        auto& box = BindClosure(std::forward<F>(lambda));
        box.owner = owner;
        m_WeakOwner = &box.owner;
    }

    // A lambda with no owner: only for closures that capture nothing that can die before the list.
    template <typename F>
        requires std::is_invocable_v<std::decay_t<F>&, const Args&...>
    static Delegate Unowned(F&& lambda) {
        Delegate d;
        d.BindClosure(std::forward<F>(lambda));
        return d;
    }

    explicit operator bool() const { return m_Invoke != nullptr; }

    // False once the guarding object is gone, and for an empty delegate.
    bool IsAlive() const { return m_Invoke && GuardAlive(); }

    // The caller checks IsAlive() first.
    R InvokeUnchecked(const Args&... args) const { return m_Invoke(m_Object, m_Target, args...); }

    // The same registration: same object and member, same function, or copies of one lambda delegate.
    // (A member function pointer is never all zero bytes, so the three kinds never match each other.)
    bool SameAs(const Delegate& other) const {
        return m_Invoke && other.m_Invoke && m_Object == other.m_Object && m_Target == other.m_Target &&
               m_Life == other.m_Life;
    }

private:
    template <typename> friend class CallbackList;

    // The target is passed by value: a call may add to the list holding this delegate and move it.
    using Invoker = R (*)(void* object, detail::TargetBytes target, const Args&... args);

    template <typename Fn>
    struct ClosureBox {
        template <typename F>
        explicit ClosureBox(F&& f) : fn(std::forward<F>(f)) {}
        std::shared_ptr<LifeToken> token;
        std::weak_ptr<const void> owner;
        Fn fn;
    };

    // Lists call this for every entry on every call: one test for each common case.
    bool GuardAlive() const {
        if (m_Life) return m_Life->target != nullptr;
        if (m_WeakOwner) return !m_WeakOwner->expired();
        return true;
    }

    template <typename T, typename PM>
    bool BindMember(T* object, PM method) {
        using C = typename detail::MemberClass<PM>::type;
        static_assert(std::is_base_of_v<C, T>, "the member function must belong to the object's class");
        static_assert(sizeof(PM) <= sizeof(detail::TargetBytes));
        static_assert(std::is_invocable_v<PM, C*, const Args&...>, "the member function cannot take these arguments");
        if (!method) return false;
        m_Object = const_cast<void*>(static_cast<const void*>(static_cast<const C*>(object)));
        std::memcpy(m_Target.bytes, &method, sizeof method);
        m_Invoke = &InvokeMember<C, PM>;
        return true;
    }

    template <typename F>
    ClosureBox<std::decay_t<F>>& BindClosure(F&& lambda) {
        using Fn = std::decay_t<F>;
        auto box = std::make_shared<ClosureBox<Fn>>(std::forward<F>(lambda));
        ClosureBox<Fn>& ref = *box;
        m_Object = &ref.fn;
        m_Invoke = &InvokeClosure<Fn>;
        m_Keep = std::move(box);
        return ref;
    }

    template <typename C, typename PM>
    static R InvokeMember(void* object, detail::TargetBytes target, const Args&... args) {
        PM method;
        std::memcpy(&method, target.bytes, sizeof method);
        if constexpr (std::is_void_v<R>) (static_cast<C*>(object)->*method)(args...);
        else return static_cast<R>((static_cast<C*>(object)->*method)(args...));
    }

    template <typename F>
    static R InvokeFunction(void*, detail::TargetBytes target, const Args&... args) {
        F* function;
        std::memcpy(&function, target.bytes, sizeof function);
        if constexpr (std::is_void_v<R>) function(args...);
        else return static_cast<R>(function(args...));
    }

    template <typename Fn>
    static R InvokeClosure(void* object, detail::TargetBytes, const Args&... args) {
        if constexpr (std::is_void_v<R>) (*static_cast<Fn*>(object))(args...);
        else return static_cast<R>((*static_cast<Fn*>(object))(args...));
    }

    // What a call reads. Null m_Invoke is an empty delegate (or, inside a list, a removed entry).
    Invoker m_Invoke = nullptr;
    void* m_Object = nullptr;
    detail::TargetBytes m_Target;
    const LifeToken* m_Life = nullptr;                     // the token guard, kept alive by m_Keep
    const std::weak_ptr<const void>* m_WeakOwner = nullptr; // the weak guard, kept alive by m_Keep
    // What keeps the target and its guard alive: a life token, a weak owner or a closure box.
    std::shared_ptr<const void> m_Keep;
};

// A listener: runs, returns nothing.
template <typename... Args>
using Callback = Delegate<void(Args...)>;

// A tryer: answers whether something may happen.
template <typename... Args>
using Tryer = Delegate<bool(Args...)>;

// An ordered multicast list. Calls made while a call runs (re-entrant) are fine. Semantics of a call:
// it runs the entries present when it began, in order of registration; an entry added meanwhile
// first runs on the next call; an entry removed meanwhile is skipped if it has not run yet.
// Entries whose guarding object is gone are never run and are dropped.
template <typename R, typename... Args>
class CallbackList<R(Args...)> {
public:
    using Item = Delegate<R(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Empty delegates are ignored.
    void Add(Item item) {
        if (!item) return;
        if (m_Depth == 0) DropDead();
        m_Entries.push_back(std::move(item));
    }

    // Takes away the matching live registration added last; false when there is none.
    bool Remove(const Item& item) {
        for (size_t i = m_Entries.size(); i-- > 0;) {
            Item& e = m_Entries[i];
            if (!e.SameAs(item) || !e.GuardAlive()) continue;
            if (m_Depth > 0) {
                // The entry may be running right now: mark it, free it after the outermost call.
                e.m_Invoke = nullptr;
                ++m_Holes;
            } else {
                m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return true;
        }
        return false;
    }

    // Live registrations.
    size_t Count() const {
        size_t n = 0;
        for (auto& e : m_Entries)
            if (e.IsAlive()) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    // Runs every entry in order.
    void Invoke(const Args&... args)
        requires std::is_void_v<R>
    {
        Visit([&](const Item& item) {
            item.InvokeUnchecked(args...);
            return true;
        });
    }

    // Asks every entry in order and stops at the first that answers false; true when none refused.
    bool AllApprove(const Args&... args)
        requires std::is_same_v<R, bool>
    {
        return Visit([&](const Item& item) { return item.InvokeUnchecked(args...); });
    }

private:
    // Undoes the call depth even when a callback throws, which stops the rest of that one call.
    // It writes back the depth it read rather than decrementing, so back-to-back calls do not wait
    // on each other's read-modify-write of the counter.
    struct DepthScope {
        explicit DepthScope(CallbackList& list) : list(list), outer(list.m_Depth) { list.m_Depth = outer + 1; }
        ~DepthScope() {
            list.m_Depth = outer;
            if (outer == 0 && list.m_Holes > 0) list.Compact();
        }
        CallbackList& list;
        const int outer;
    };

    template <typename Fn>
    bool Visit(Fn&& fn) {
        if (m_Entries.empty()) return true;
        DepthScope scope(*this);
        const size_t count = m_Entries.size();
        for (size_t i = 0; i < count; ++i) {
            Item& e = m_Entries[i];
            if (!e.m_Invoke) continue; // removed during this call
            if (!e.GuardAlive()) {
                e.m_Invoke = nullptr;
                ++m_Holes;
                continue;
            }
            // The call may move the entries; nothing of e is read after it.
            if (!fn(e)) return false;
        }
        return true;
    }

    void Compact() {
        std::erase_if(m_Entries, [](const Item& e) { return !e.m_Invoke; });
        m_Holes = 0;
    }

    void DropDead() {
        std::erase_if(m_Entries, [](const Item& e) { return !e.IsAlive(); });
        m_Holes = 0;
    }

    std::vector<Item> m_Entries;
    size_t m_Holes = 0;
    int m_Depth = 0;
};

} // namespace ew::game
