// Progress bars (table 22). On a terminal a bar is one line on standard
// error, cleared when the bar goes; when the window system shows windows to
// a person, the bar is also a small window of its own (closing it cancels);
// elsewhere it draws nothing. Ctrl-C
// while any bar lives cancels the bars instead of ending the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "annotix/host_types.h"
#include "winsys/winsys.h"

namespace editor {

// What tests steer and observe; process-wide, cleared by ResetProgressHooks.
struct ProgressHooks {
    // A bar reports a cancel once a position at or beyond this one is set,
    std::optional<int32_t> cancelAtPosition;
    // or once this many positions have been set on it.
    std::optional<int32_t> cancelAfterPositions;
    // Draw here (a file descriptor) whether or not it is a terminal.
    std::optional<int> drawTo;

    std::vector<int32_t> positions;  // every position set, of every bar, in order
    std::vector<int32_t> states;     // every ProgressSetState
    std::u16string lastTitle;
    int created = 0;
    int destroyed = 0;
};
ProgressHooks& TestProgressHooks();
void ResetProgressHooks();

class ProgressBar {
public:
    ProgressBar();
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void SetTitle(std::u16string title);
    void SetRange(int32_t minimum, int32_t maximum);
    void SetPosition(int32_t position);
    void SetState(int32_t state);
    void Pump();
    bool IsCancelled();

    int32_t Position() const { return position_; }
    int32_t State() const { return state_; }

    // The line as drawn: controls in the title are shown as spaces, and
    // the line is cut to `columns`.
    std::string Render(int columns) const;
    // The bar's window while a person sees windows; null otherwise.
    winsys::Window* Window() const { return window_; }

private:
    void Draw();
    void Clear();
    void Paint(winsys::Painter& painter) const;

    int fd_ = -1;  // where the bar is drawn; -1: nowhere
    std::u16string title_;
    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t position_ = 0;
    int32_t state_ = 1;
    int32_t positionsSet_ = 0;
    bool cancelled_ = false;
    int interruptsSeen_ = 0;
    std::string drawn_;
    winsys::Window* window_ = nullptr;
    std::string shown_;  // what the window shows, as Render gives it
    std::chrono::steady_clock::time_point refreshed_{};
};

std::size_t LiveProgressBars();

// How many times Ctrl-C cancelled the bars so far in this process.
int InterruptsReceived();
// Destroys every bar a module left (the editor's reset).
void ReleaseProgressBars();

}  // namespace editor
