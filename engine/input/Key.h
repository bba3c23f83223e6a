#pragma once
// Keyboard keys, named as the desktop client and the game read them. Escape is also the phone's
// back key.
#include <optional>
#include <string_view>

namespace ew {

enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Home, End, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// The back key of a phone arrives as Escape.
inline constexpr Key kBackKey = Key::Escape;

std::string_view KeyName(Key key);
// Case-insensitive; "none" and unknown names give nothing.
std::optional<Key> KeyFromName(std::string_view name);

} // namespace ew
