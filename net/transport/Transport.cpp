/*
 * Turns a disconnect cause into constant text that repeats the enumerator's spelling, so the
 * returned view points at static storage and never expires.
 */
#include "net/transport/Transport.h"

namespace ew::net {

std::string_view DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
    case DisconnectCause::Exception: return "Exception";
    case DisconnectCause::DisconnectByServerTimeout: return "DisconnectByServerTimeout";
    case DisconnectCause::DisconnectByClientTimeout: return "DisconnectByClientTimeout";
    case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::InvalidProtocolVersion: return "InvalidProtocolVersion";
    }
    // Reached by a value without a case, such as a number cast to the type.
    return "Unknown";
}

} // namespace ew::net
