#pragma once
// The backend's HTTP JSON interface, both ends: the routes, the request and answer bodies, and the
// server-side handler that the HTTP server and the in-process client share.
#include "services/backend/BackendTypes.h"

#include <string>
#include <string_view>

namespace ew::services {

class GameBackend;

inline constexpr const char* kLoginRoute = "/v1/login/device";
inline constexpr const char* kTitleDataRoute = "/v1/title-data";

struct HttpAnswer {
    int status = 200;
    std::string body; // JSON
};

// An error as the backend answers it.
HttpAnswer ErrorAnswer(BackendErrorCode code, std::string_view message);

// Client side: request bodies, and answers read back into results. An answer that is not what
// the interface promises is a BadAnswer, never a crash.
std::string EncodeLoginRequest(const DeviceLogin& request);
std::string EncodeTitleDataRequest(const std::vector<std::string>& keys);
BackendResult<LoginAnswer> DecodeLoginAnswer(const HttpAnswer& answer);
BackendResult<TitleData> DecodeTitleDataAnswer(const HttpAnswer& answer);

// Server side: one POST to `route` with `body`, answered.
class BackendApi {
public:
    explicit BackendApi(GameBackend& backend) : m_Backend(backend) {}
    HttpAnswer Handle(std::string_view route, std::string_view body);

private:
    HttpAnswer Login(std::string_view body);
    HttpAnswer GetTitleData(std::string_view body);
    GameBackend& m_Backend;
};

} // namespace ew::services
