#pragma once
// The network identity of a scene object: view id, owner, instantiation data, remote procedures
// by name and the observed components that write and read its state stream.
#include "engine/core/Component.h"
#include "net/client/WireConvert.h"
#include "net/protocol/Protocol.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ew::net {

class NetworkService;
class NetworkView;

// Who runs a remote procedure. All and AllBuffered run on the sender at once too; buffered calls
// are kept by the server for players who join later, until the view is destroyed.
enum class RpcTargets : std::uint8_t { All, Others, MasterClient, AllBuffered, OthersBuffered };

struct MessageInfo {
    PlayerInfo sender;           // stamped by the server from the connection
    NetworkView* view = nullptr;
    double timestamp = 0.0;      // unscaled device time of delivery
};

// A state stream being written (by the view's controller) or read (by every other client).
class NetworkStream {
public:
    static NetworkStream ForWriting() { return NetworkStream(true, nullptr); }
    static NetworkStream ForReading(const ValueArray& values) { return NetworkStream(false, &values); }

    bool IsWriting() const { return m_Writing; }
    bool IsReading() const { return !m_Writing; }

    template <typename T> void Write(const T& value) {
        if (m_Writing) m_Written.push_back(ToValue(value));
    }
    // False, and the stream is spoilt for the rest of this update, when the next value is missing
    // or of another kind.
    template <typename T> bool Read(T& out) {
        if (m_Writing || m_Failed) return false;
        if (m_Next >= m_Values->size()) return Fail(fmt::format("value {} missing, expected {}", m_Next, WireName<T>()));
        if (!FromValue((*m_Values)[m_Next], out))
            return Fail(fmt::format("value {} is {}, expected {}", m_Next,
                                    ValueTypeName((*m_Values)[m_Next].Type()), WireName<T>()));
        ++m_Next;
        return true;
    }
    // Writes when writing, reads when reading.
    template <typename T> bool Serialize(T& value) {
        if (m_Writing) {
            Write(value);
            return true;
        }
        return Read(value);
    }

    bool Failed() const { return m_Failed; }
    const std::string& Error() const { return m_Error; }
    const ValueArray& Written() const { return m_Written; }
    ValueArray TakeWritten() { return std::move(m_Written); }

private:
    NetworkStream(bool writing, const ValueArray* values) : m_Writing(writing), m_Values(values) {}
    bool Fail(std::string why) {
        m_Failed = true;
        m_Error = std::move(why);
        return false;
    }

    bool m_Writing;
    const ValueArray* m_Values;
    ValueArray m_Written;
    std::size_t m_Next = 0;
    bool m_Failed = false;
    std::string m_Error;
};

// A component a view observes: it writes the stream on the controller and reads it elsewhere.
class StreamObserver {
public:
    virtual ~StreamObserver() = default;
    virtual void OnSerializeView(NetworkStream& stream, const MessageInfo& info) = 0;
};

namespace detail {
template <typename T> constexpr bool kIsInfo = std::is_same_v<std::remove_cvref_t<T>, MessageInfo>;

template <typename... A> constexpr bool LastIsInfo() {
    // Guarded by if constexpr: a receiver without parameters has no last one to look at.
    if constexpr (sizeof...(A) == 0) return false;
    else return kIsInfo<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
}

template <typename... A> struct RpcSignature {
    static constexpr bool kTakesInfo = LastIsInfo<A...>();
    static constexpr std::size_t kWireCount = sizeof...(A) - (kTakesInfo ? 1 : 0);
};

template <bool TakesInfo, typename C, typename... A, std::size_t... I>
bool CallRpc(C& self, void (C::*method)(A...), const ValueArray& args, const MessageInfo& info, std::string& why,
             std::index_sequence<I...>) {
    if (args.size() != sizeof...(I)) {
        why = fmt::format("{} arguments, the receiver takes {}", args.size(), sizeof...(I));
        return false;
    }
    std::tuple<std::remove_cvref_t<std::tuple_element_t<I, std::tuple<A...>>>...> values;
    std::size_t bad = sizeof...(I);
    const bool ok = ((FromValue(args[I], std::get<I>(values)) || (bad = I, false)) && ...);
    if (!ok) {
        why = fmt::format("argument {} is {}, not what the receiver takes (or not finite)", bad,
                          ValueTypeName(args[bad].Type()));
        return false;
    }
    if constexpr (TakesInfo) (self.*method)(std::get<I>(values)..., info);
    else (self.*method)(std::get<I>(values)...);
    return true;
}
} // namespace detail

class NetworkView final : public Component {
public:
    std::int32_t ViewId() const { return m_ViewId; }
    // Scene views are authored with a fixed id below kViewIdsPerActor, the same on every device.
    void SetSceneViewId(std::int32_t viewId);
    bool IsSceneView() const { return IsSceneView(m_ViewId); }
    // Actor number of the player that instantiated it; 0 for scene views.
    std::int32_t OwnerActor() const { return m_OwnerActor; }
    // The room player that owns it, or none (scene views, owner gone).
    const PlayerInfo* Owner() const;
    // The owner, or the master client when the owner is no longer in the room (and for scene views).
    std::int32_t ControllerActor() const;
    // The local player owns it, or its owner has left (or it has none) and the local player is the master.
    bool IsMine() const;
    const ValueArray& InstantiationData() const { return m_InstantiationData; }
    std::int32_t Group() const { return m_Group; }
    const std::string& TemplatePath() const { return m_TemplatePath; }
    bool IsNetworkInstantiated() const { return !m_TemplatePath.empty(); }

    void AddObserved(Component& component);
    const std::vector<Ref<Component>>& Observed() const { return m_Observed; }

    // Registers a component's method as the receiver of a procedure. Its parameters are the
    // procedure's arguments, optionally followed by `const MessageInfo&`.
    template <typename C, typename... A>
    void RegisterRpc(const std::string& name, C& self, void (C::*method)(A...)) {
        using Sig = detail::RpcSignature<A...>;
        Ref<C> target(self);
        AddRpcHandler(name, target, [target, method](const ValueArray& args, const MessageInfo& info, std::string& why) {
            C* c = target.Get();
            if (!c) {
                why = "its receiver is gone";
                return false;
            }
            return detail::CallRpc<Sig::kTakesInfo>(*c, method, args, info, why,
                                                    std::make_index_sequence<Sig::kWireCount>{});
        });
    }

    // Sends a procedure by name. Returns false when nothing could be sent or run.
    template <typename... A> bool RPC(const std::string& name, RpcTargets target, const A&... args) {
        return SendRpc(name, target, 0, ValueArray{ToValue(args)...});
    }
    template <typename... A> bool RPC(const std::string& name, const PlayerInfo& player, const A&... args) {
        return SendRpc(name, RpcTargets::Others, player.actor, ValueArray{ToValue(args)...});
    }
    bool SendRpc(const std::string& name, RpcTargets target, std::int32_t targetActor, ValueArray args);

    // Runs the receivers of a procedure here; false (and a log line) when none takes the arguments.
    bool Invoke(const std::string& name, const ValueArray& args, const MessageInfo& info);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class NetworkService;
    using Handler = std::function<bool(const ValueArray&, const MessageInfo&, std::string&)>;
    struct RpcHandler {
        std::string name;
        Ref<Component> owner;
        Handler call;
    };
    template <typename C> void AddRpcHandler(const std::string& name, const Ref<C>& owner, Handler call) {
        m_Handlers.push_back(RpcHandler{name, Ref<Component>(owner.Get()), std::move(call)});
    }
    static bool IsSceneView(std::int32_t id) { return net::IsSceneView(id); }
    NetworkService* Service() const;

    std::int32_t m_ViewId = 0;
    std::int32_t m_OwnerActor = 0;
    std::int32_t m_Group = 0;
    std::string m_TemplatePath;
    ValueArray m_InstantiationData;
    std::vector<Ref<Component>> m_Observed;
    std::vector<RpcHandler> m_Handlers;
    bool m_Registered = false;
};

} // namespace ew::net
