#pragma once
// Every remote procedure of the game with its argument list and who may send it. The room server
// refuses calls that break this table; clients check incoming calls against it too.
#include "net/protocol/RpcTable.h"

namespace ew::game {

net::RpcTable RemoteProcedureTable();

} // namespace ew::game
