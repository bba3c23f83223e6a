#include "game/player/CCDrivenController.h"

namespace ew::game {

void CCDrivenController::SerializeState(net::NetworkStream& stream, const net::MessageInfo&) {
    (void)stream;
}

} // namespace ew::game
