#pragma once
// The platform's on-screen keyboard: opened over a text input, it reports whether the player
// finished or cancelled the edit and what was typed. One keyboard is open at a time.
#include <string>

namespace ew::services {

enum class KeyboardStatus { Closed, Visible, Done, Canceled };
enum class KeyboardLayout { Default, Ascii, Numbers, Url, Email, Phone };

struct KeyboardRequest {
    std::string text;
    KeyboardLayout layout = KeyboardLayout::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    std::string placeholder;
};

class OnScreenKeyboard {
public:
    virtual ~OnScreenKeyboard() = default;

    // False on a device with a real keyboard: input fields then end their edit themselves.
    virtual bool IsSupported() const = 0;
    // Opens the keyboard; false when there is none.
    virtual bool Open(const KeyboardRequest& request) = 0;
    virtual KeyboardStatus Status() const = 0;
    virtual const std::string& Text() const = 0;
    virtual void Close() = 0;
};

// The embedded default on the desktop, which has a real keyboard.
class NoOnScreenKeyboard final : public OnScreenKeyboard {
public:
    bool IsSupported() const override { return false; }
    bool Open(const KeyboardRequest&) override { return false; }
    KeyboardStatus Status() const override { return KeyboardStatus::Closed; }
    const std::string& Text() const override { return m_Empty; }
    void Close() override {}

private:
    std::string m_Empty;
};

} // namespace ew::services
