/*
 * Translates between the backend's C++ types and JSON bodies, for both ends of the wire. On the
 * server side, BackendApi::Handle picks a method by route, which checks the body, calls the
 * GameBackend and encodes its result or error through AnswerOf. On the client side, the Encode
 * functions build request bodies, and the Decode functions let FailureOf sort out errors before
 * they check the fields they read. Both ends share ParseObject and ReadString, so malformed input
 * ends as an error value with its reason taken from `why`.
 */
#include "services/backend/BackendJson.h"

#include "services/backend/GameBackend.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ew::services {

namespace {

using nlohmann::json;

// Text that is not UTF-8 is replaced rather than refused: a dump never throws.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The encoder runs only on success, since a failed result's value must not be dereferenced.
template <typename T>
HttpAnswer AnswerOf(const BackendResult<T>& result, json (*encode)(const T&)) {
    if (!result) return ErrorAnswer(result.error.code, result.error.message);
    return {200, Dump(encode(*result.value))};
}

// Parses a body that must be one JSON object; an error text otherwise.
std::optional<json> ParseObject(std::string_view body, std::string& why) {
    // Checked before parsing, so an oversized body costs no parse; a body of exactly the limit
    // passes. FailureOf parses answers through here too, so the limit holds in both directions.
    if (body.size() > kMaxRequestBytes) {
        why = fmt::format("the body is larger than {} bytes", kMaxRequestBytes);
        return std::nullopt;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which must be tested
    // before anything is read from it.
    json parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        why = "the body is not JSON";
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        why = "the body is not a JSON object";
        return std::nullopt;
    }
    return parsed;
}

// Reads an optional field of the expected kind; false (with `why`) when present with another kind.
bool ReadString(const json& object, const char* name, std::string& out, std::string& why, bool required) {
    // An absent optional field returns true and leaves `out` as it was, so the caller's default
    // stands. A JSON null counts as present with the wrong kind and is refused.
    const auto it = object.find(name);
    if (it == object.end()) {
        if (required) why = fmt::format("\"{}\" is missing", name);
        return !required;
    }
    if (!it->is_string()) {
        why = fmt::format("\"{}\" must be a string", name);
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadBool(const json& object, const char* name, bool& out, std::string& why) {
    const auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_boolean()) {
        why = fmt::format("\"{}\" must be true or false", name);
        return false;
    }
    out = it->get<bool>();
    return true;
}

json EncodeLogin(const LoginAnswer& a) {
    return {{"playerId", a.playerId}, {"ticket", a.ticket}, {"ticketExpiresAt", a.ticketExpiresAt},
            {"newlyCreated", a.newlyCreated}};
}

// The map becomes a nested object, for example {"data":{"motd":"hi"}}, the shape
// DecodeTitleDataAnswer reads.
json EncodeTitleData(const TitleData& d) { return {{"data", d.values}}; }

// An answer body that is not JSON, or a JSON error: the error it tells.
template <typename T>
std::optional<BackendResult<T>> FailureOf(const HttpAnswer& answer, std::optional<json>& parsed) {
    std::string why;
    // The caller may dereference `parsed` only when this function returns nullopt. The body is
    // parsed whatever the status, so an HTML page sent with status 502 becomes a BadAnswer reading
    // "The backend answered HTTP 502: the body is not JSON".
    parsed = ParseObject(answer.body, why);
    if (!parsed)
        return BackendResult<T>::Fail(BackendErrorCode::BadAnswer,
                                      fmt::format("The backend answered HTTP {}: {}", answer.status, why));
    if (answer.status == 200) return std::nullopt;
    std::string name, message;
    // A missing or wrongly typed field leaves its string empty: without a known name the answer is
    // a BadAnswer, and without a message the error's name stands in.
    ReadString(*parsed, "error", name, why, false);
    ReadString(*parsed, "message", message, why, false);
    const auto code = BackendErrorFromName(name);
    if (!code)
        return BackendResult<T>::Fail(BackendErrorCode::BadAnswer,
                                      fmt::format("The backend answered HTTP {} without a known error", answer.status));
    return BackendResult<T>::Fail(*code, message.empty() ? std::string(name) : message);
}

} // namespace

// The client uses this as well: an unreachable backend yields such a body locally, and FailureOf
// reads the code back from its name, so both kinds of failure take one path.
HttpAnswer ErrorAnswer(BackendErrorCode code, std::string_view message) {
    return {HttpStatusOf(code), Dump(json{{"error", BackendErrorName(code)}, {"message", message}})};
}

std::string EncodeLoginRequest(const DeviceLogin& r) {
    return Dump(json{{"titleId", r.titleId},
                     {"deviceId", r.deviceId},
                     {"deviceModel", r.deviceModel},
                     {"os", r.os},
                     {"createAccount", r.createAccount}});
}

std::string EncodeTitleDataRequest(const std::vector<std::string>& keys) { return Dump(json{{"keys", keys}}); }

BackendResult<LoginAnswer> DecodeLoginAnswer(const HttpAnswer& answer) {
    using Result = BackendResult<LoginAnswer>;
    std::optional<json> body;
    if (auto failure = FailureOf<LoginAnswer>(answer, body)) return std::move(*failure);
    LoginAnswer a;
    std::string why;
    const auto expires = body->find("ticketExpiresAt");
    if (!ReadString(*body, "playerId", a.playerId, why, true) || !ReadString(*body, "ticket", a.ticket, why, true) ||
        !ReadBool(*body, "newlyCreated", a.newlyCreated, why))
        return Result::Fail(BackendErrorCode::BadAnswer, "The backend's login answer is malformed: " + why);
    // The end test must come first, as an end iterator cannot be read. An expiry such as 1.5 or
    // "100" is refused.
    if (expires == body->end() || !expires->is_number_integer())
        return Result::Fail(BackendErrorCode::BadAnswer, "The backend's login answer has no ticket expiry");
    a.ticketExpiresAt = expires->get<std::int64_t>();
    if (!IsPlayerId(a.playerId) || a.ticket.empty())
        return Result::Fail(BackendErrorCode::BadAnswer, "The backend's login answer has no valid player id or ticket");
    return Result::Ok(std::move(a));
}

BackendResult<TitleData> DecodeTitleDataAnswer(const HttpAnswer& answer) {
    using Result = BackendResult<TitleData>;
    std::optional<json> body;
    if (auto failure = FailureOf<TitleData>(answer, body)) return std::move(*failure);
    const auto data = body->find("data");
    if (data == body->end() || !data->is_object())
        return Result::Fail(BackendErrorCode::BadAnswer, "The backend's title data answer has no \"data\" object");
    TitleData out;
    for (const auto& [key, value] : data->items()) {
        // One wrong value fails the whole answer, so the caller gets no partial set.
        if (!value.is_string())
            return Result::Fail(BackendErrorCode::BadAnswer,
                                fmt::format("The backend's title data \"{}\" is not a string", key));
        out.values[key] = value.get<std::string>();
    }
    return Result::Ok(std::move(out));
}

HttpAnswer BackendApi::Handle(std::string_view route, std::string_view body) {
    if (route == kLoginRoute) return Login(body);
    if (route == kTitleDataRoute) return GetTitleData(body);
    return ErrorAnswer(BackendErrorCode::NotFound, "No such route");
}

HttpAnswer BackendApi::Login(std::string_view body) {
    std::string why;
    auto parsed = ParseObject(body, why);
    DeviceLogin request;
    request.titleId.clear();
    request.createAccount = false; // only when asked for
    // The chain stops at the first failure, so an empty `parsed` is not dereferenced and `why`
    // names the first problem found.
    if (!parsed || !ReadString(*parsed, "titleId", request.titleId, why, true) ||
        !ReadString(*parsed, "deviceId", request.deviceId, why, true) ||
        !ReadString(*parsed, "deviceModel", request.deviceModel, why, false) ||
        !ReadString(*parsed, "os", request.os, why, false) ||
        !ReadBool(*parsed, "createAccount", request.createAccount, why))
        return ErrorAnswer(BackendErrorCode::BadRequest, "Bad login request: " + why);
    return AnswerOf(m_Backend.Login(request), &EncodeLogin);
}

HttpAnswer BackendApi::GetTitleData(std::string_view body) {
    std::string why;
    auto parsed = ParseObject(body, why);
    if (!parsed) return ErrorAnswer(BackendErrorCode::BadRequest, "Bad title data request: " + why);
    std::vector<std::string> keys;
    // Without "keys" the list stays empty, just as it does for an empty array. The size is checked
    // before the loop, which bounds how many strings are copied.
    if (const auto it = parsed->find("keys"); it != parsed->end()) {
        if (!it->is_array() || it->size() > kMaxTitleKeys)
            return ErrorAnswer(BackendErrorCode::BadRequest,
                               fmt::format("Bad title data request: \"keys\" must be a list of at most {} strings",
                                           kMaxTitleKeys));
        for (const json& key : *it) {
            if (!key.is_string())
                return ErrorAnswer(BackendErrorCode::BadRequest,
                                   "Bad title data request: \"keys\" must hold only strings");
            keys.push_back(key.get<std::string>());
        }
    }
    return AnswerOf(m_Backend.GetTitleData(keys), &EncodeTitleData);
}

} // namespace ew::services
