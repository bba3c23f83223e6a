#include "game/core/RemoteProcedures.h"

namespace ew::game {

net::RpcTable RemoteProcedureTable() {
    using net::RpcSender;
    namespace arg = net::arg;
    net::RpcTable t;
    // Shared containers and stations.
    t.Add("AskItemsRPC", {});
    t.Add("SetItemRPC", {arg::Int, arg::Int, arg::Int, arg::Float});
    t.Add("OpenRPC", {arg::Bool});
    t.Add("UsedRPC", {arg::Bool});
    t.Add("BurnRPC", {arg::Bool}, RpcSender::Master);
    t.Add("ProgressRPC", {arg::Float}, RpcSender::Master);
    t.Add("RepairRPC", {});
    t.Add("RepairFinishedRPC", {}, RpcSender::Master);
    // Pickups (no argument), rocks and trees (the index).
    t.Add("DestroyRPC", {});
    t.Add("DestroyRPC", {arg::Int});
    // The player.
    t.Add("EquipArmorRPC", {arg::Int, arg::Bool}, RpcSender::ViewOwner);
    t.Add("InfoRequestRPC", {});
    t.Add("InfoAcceptRPC", {arg::Float, arg::BoolArray, arg::Int, arg::Bool}, RpcSender::ViewOwner);
    // Anyone may hurt an entity (its owner takes only damage); its health comes from its owner, or
    // from anyone for an entity without one, which the receiver checks.
    t.Add("GiveDamageRPC", {arg::Float});
    t.Add("ChangeHealthRPC", {arg::Float});
    t.Add("EquipWeaponRPC", {arg::Int}, RpcSender::ViewOwner);
    t.Add("FireAnimRPC", {}, RpcSender::ViewOwner);
    t.Add("SetAimRPC", {arg::Bool}, RpcSender::ViewOwner);
    t.Add("ChopFxRPC", {arg::Vector3, arg::Quaternion, arg::Int}, RpcSender::ViewOwner);
    t.Add("HitFxRPC", {arg::Vector3, arg::Quaternion, arg::Int}, RpcSender::ViewOwner);
    t.Add("BulletFxRPC", {arg::Vector3, arg::Quaternion, arg::Int}, RpcSender::ViewOwner);
    // Building, doors and lamps.
    t.Add("PlacePieceRPC", {arg::String, arg::Vector3, arg::Quaternion});
    t.Add("AskStateRPC", {});
    t.Add("InteractRPC", {arg::Bool});
    // Chat and kick: the server removes a kicked player once the call is delivered.
    t.Add("DisplayMessageRPC", {arg::String});
    t.Add("KickRPC", {}, RpcSender::Master, /*removesTarget=*/true);
    return t;
}

} // namespace ew::game
