// What the two SDL drivers share: starting SDL, keys and buttons as raw
// input, the bell, the clipboard and the cursor.
#pragma once

#include "platform/display/sdl/drop_point.h"
#include "platform/user/display/driver.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::display {

class SdlBase : public user::DisplayDriver {
public:
    ~SdlBase() override;

    void wait(int timeout_ms) override;
    void beep(UINT type) override;
    void set_clipboard_text(std::u16string_view text) override;
    std::optional<std::u16string> clipboard_text() override;
    void set_cursor(user::CursorShape shape) override;
    void set_cursor_image(const user::CursorImage& image) override;

protected:
    // SDL's hints and its video subsystem; false (with a line on stderr)
    // when there is no display to show anything on.
    bool start_sdl();
    // A key, button or wheel event as raw input at `pt` (screen
    // coordinates for the mouse), or a quit; false for events that are
    // none of those.
    bool translate_input(const SDL_Event& e, POINT pt, std::vector<user::RawInput>& out);
    // File drops, and the window system's messages that hold their
    // points: true when `e` was one of those. A drop that completes with
    // files is raw input at the point `where` answers.
    bool translate_drop(const SDL_Event& e, std::vector<user::RawInput>& out,
                        const std::function<POINT()>& where);

    DropPoint drop_point_;

private:
    bool sdl_up_ = false;
    std::vector<std::string> drop_; // the files of a drop under way
    SDL_AudioDeviceID audio_ = 0;
    bool audio_tried_ = false;
    std::array<SDL_Cursor*, static_cast<std::size_t>(user::CursorShape::Hidden) + 1> cursors_{};
    SDL_Cursor* own_cursor_ = nullptr; // the program's picture, while shown
};

} // namespace kestrel::display
