/*
 * Keeps the progress bars that modules create through handles and draws each as a terminal line, a
 * small window, both or neither. The functions in ops look the handle up and ignore one that is
 * not found; setters store a value and call Draw, which writes only when the rendered line has
 * changed. A cancel comes from Ctrl-C, from closing the window or from the test hooks, and stays
 * set for the bar's life. The SIGINT handler is shared by all bars through a count of living ones.
 */
#include "app/progress.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <memory>

#include "app/app_handles.h"
#include "base/files.h"
#include "hft/handle_table.h"
#include "hft/host_ops.h"
#include "text/unicode.h"

namespace editor {
namespace {

constexpr int kBarCells = 24;
constexpr int kWindowWidth = 420, kWindowHeight = 96;

// A signal handler may safely write only such a type. The count is never reset: each bar compares
// it with the value it saw at birth, so one Ctrl-C reaches all living bars.
volatile std::sig_atomic_t g_interrupts = 0;
void OnInterrupt(int) { g_interrupts = g_interrupts + 1; }

// Bars and the handler they share; the handler is in place exactly while a
// bar lives, and the one it replaced comes back after the last.
int g_barsAlive = 0;
struct sigaction g_previous {};

// Only the first living bar installs the handler; later ones just raise the count.
void BarBorn() {
    if (g_barsAlive++ > 0) return;
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls resume where the system supports it, so that Ctrl-C does not
    // make unrelated reads and writes fail with EINTR.
    action.sa_flags = SA_RESTART;
    // The handler is installed before it is known whether it should stay, because this call also
    // reports the previous one.
    sigaction(SIGINT, &action, &g_previous);
    // A program that handles Ctrl-C itself (the command line ends at once)
    // keeps its handler; bars count only what would otherwise end the process.
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) sigaction(SIGINT, &g_previous, nullptr);
}

void BarGone() {
    if (--g_barsAlive > 0) return;
    sigaction(SIGINT, &g_previous, nullptr);
}

HandleTable<ProgressBar>& Bars() { return LiveHandles<ProgressBar>(); }

ProgressBar* Find(Progress handle) { return Bars().Find(handle); }

// Falls back to 80 columns when the descriptor is no terminal, as with a file given in drawTo, or
// when the terminal reports no width.
int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace

ProgressHooks& TestProgressHooks() {
    static ProgressHooks hooks;
    return hooks;
}

void ResetProgressHooks() { TestProgressHooks() = ProgressHooks{}; }

ProgressBar::ProgressBar() {
    const ProgressHooks& hooks = TestProgressHooks();
    // The test hook wins over the terminal check. If neither applies, fd_ stays -1 and no line is
    // written.
    if (hooks.drawTo) fd_ = *hooks.drawTo;
    else if (isatty(STDERR_FILENO)) fd_ = STDERR_FILENO;
    // Interrupts from before this bar must not cancel it.
    interruptsSeen_ = g_interrupts;
    if (winsys::CurrentBackend().ShowsWindows()) {
        winsys::WindowSpec spec;
        spec.className = u"Annotix.Progress";
        spec.text = u"Annotix";
        spec.style = winsys::kStyleVisible;
        // Centred on a 1920 by 1080 area: left 750, top 492, right 1170, bottom 588.
        spec.rect = {(1920 - kWindowWidth) / 2, (1080 - kWindowHeight) / 2, (1920 + kWindowWidth) / 2,
                     (1080 + kWindowHeight) / 2};
        // The procedure captures this, so the bar must stay at its address while the window lives.
        // Copying is deleted and the destructor destroys the window.
        spec.proc = [this](winsys::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == winsys::msg::kPaintOn && wp == 0 && lp) {
                Paint(*reinterpret_cast<winsys::Painter*>(lp));
                return 1;
            }
            // Closing the window is asking to stop.
            if (m == winsys::msg::kClose) {
                // Only marks the cancel. The window stays until the bar is destroyed, which is up
                // to the module.
                cancelled_ = true;
                return 0;
            }
            return winsys::DefWindowProc(w, m, wp, lp);
        };
        window_ = winsys::CreateWindow(spec);
    }
    BarBorn();
    ++TestProgressHooks().created;
}

ProgressBar::~ProgressBar() {
    if (window_) {
        winsys::DestroyWindow(window_);
        winsys::CurrentBackend().Refresh();
    }
    Clear();
    BarGone();
    ++TestProgressHooks().destroyed;
}

void ProgressBar::SetTitle(std::u16string title) {
    title_ = std::move(title);
    TestProgressHooks().lastTitle = title_;
    Draw();
}

void ProgressBar::SetRange(int32_t minimum, int32_t maximum) {
    // Bounds given in reverse are swapped, so the span is never negative.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    Draw();
}

void ProgressBar::SetPosition(int32_t position) {
    // Stored as given, even outside the range; Render and Paint clamp it when drawing.
    position_ = position;
    ++positionsSet_;
    ProgressHooks& hooks = TestProgressHooks();
    hooks.positions.push_back(position);
    if (hooks.cancelAtPosition && position >= *hooks.cancelAtPosition) cancelled_ = true;
    if (hooks.cancelAfterPositions && positionsSet_ >= *hooks.cancelAfterPositions) cancelled_ = true;
    Draw();
}

void ProgressBar::SetState(int32_t state) {
    // The state is kept and recorded for tests but not drawn, so there is no Draw here.
    state_ = state;
    TestProgressHooks().states.push_back(state);
}

void ProgressBar::Pump() {
    // Called for its side effects: it picks up interrupts and refreshes the window when due.
    IsCancelled();
    Draw();
}

bool ProgressBar::IsCancelled() {
    if (g_interrupts != interruptsSeen_) cancelled_ = true;
    // A close of the window arrives while the window system is brought up
    // to date, which a few times a second is enough for.
    if (window_ && !cancelled_) {
        const auto now = std::chrono::steady_clock::now();
        if (now - refreshed_ >= std::chrono::milliseconds(100)) {
            refreshed_ = now;
            winsys::CurrentBackend().Refresh();
        }
    }
    return cancelled_;
}

std::string ProgressBar::Render(int columns) const {
    std::u16string title = title_;
    for (char16_t& c : title)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = u' ';
    // In 64 bits, because the distance between two int32_t bounds may not fit in 32.
    const int64_t span = static_cast<int64_t>(maximum_) - minimum_;
    const int64_t at = std::clamp<int64_t>(static_cast<int64_t>(position_) - minimum_, 0, span);
    // Rounds down: in a range of 0 to 100, position 50 fills 12 of 24 cells, and 99 fills 23 and
    // shows 99%, so a full bar means the end is reached. An empty range counts as complete, which
    // also avoids dividing by zero.
    const int filled = span > 0 ? static_cast<int>(at * kBarCells / span) : kBarCells;
    const int percent = span > 0 ? static_cast<int>(at * 100 / span) : 100;
    std::u16string line = title;
    if (!line.empty()) line += u' ';
    line += u'[';
    line.append(static_cast<std::size_t>(filled), u'#');
    line.append(static_cast<std::size_t>(kBarCells - filled), u' ');
    line += u"] ";
    line += Utf8ToUtf16(std::to_string(percent));
    line += u'%';
    // Cut by code points, leaving the last column free so that the
    // terminal does not wrap.
    const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 1));
    std::size_t points = 0, cut = 0;
    while (cut < line.size() && points < room) {
        // A surrogate pair is two units but one code point. Stepping over both keeps the cut from
        // splitting it.
        const bool pair = cut + 1 < line.size() && line[cut] >= 0xD800 && line[cut] < 0xDC00 &&
                          line[cut + 1] >= 0xDC00 && line[cut + 1] < 0xE000;
        cut += pair ? 2 : 1;
        ++points;
    }
    line.resize(cut);
    return Utf16ToUtf8(line);
}

void ProgressBar::Paint(winsys::Painter& p) const {
    p.Fill({0, 0, kWindowWidth, kWindowHeight}, 0xF0F0F0);
    const winsys::Font font{u"Segoe UI", 12};
    std::u16string title = title_;
    for (char16_t& c : title)
        if (c < 0x20) c = u' ';
    p.Text({16, 14, kWindowWidth - 16, 38}, title, font, 0x1A1A1A,
           winsys::text::kSingleLine | winsys::text::kVCentre | winsys::text::kNoPrefix | winsys::text::kEndEllipsis);
    const int64_t span = static_cast<int64_t>(maximum_) - minimum_;
    const int64_t at = std::clamp<int64_t>(static_cast<int64_t>(position_) - minimum_, 0, span);
    const winsys::Rect bar{16, 48, kWindowWidth - 16, 64};
    p.Fill(bar, 0xE6E6E6);
    // Same rounding as in Render, but in pixels: the bar is 388 wide, so half the range fills 194.
    const int32_t filled = span > 0 ? static_cast<int32_t>(at * bar.Width() / span) : bar.Width();
    p.Fill({bar.left, bar.top, bar.left + filled, bar.bottom}, 0x25B006);
    p.Frame(bar, 0xBCBCBC, 1);
}

// Window and terminal each remember their own last line, since they are rendered at different
// widths. Steps too small to change cells or percentage cause no output: in a range of 0 to 10000,
// positions 1000 and 1001 both show 10%.
void ProgressBar::Draw() {
    if (window_) {
        // The window is drawn again only when what it shows has changed.
        std::string line = Render(1000);
        if (line != shown_) {
            shown_ = std::move(line);
            winsys::SetTitle(window_, title_.empty() ? u"Annotix" : title_);
            refreshed_ = std::chrono::steady_clock::now();
            winsys::CurrentBackend().Refresh();
        }
    }
    if (fd_ < 0) return;
    std::string line = Render(TerminalColumns(fd_));
    if (line == drawn_) return;
    drawn_ = line;
    // Returns to the first column and erases to the end of the line, so a shorter line leaves no
    // remains of the longer one.
    base::WriteAll(fd_, "\r\x1b[K" + line);
}

void ProgressBar::Clear() {
    // A bar that has drawn nothing must not erase a line that belongs to other output.
    if (fd_ < 0 || drawn_.empty()) return;
    base::WriteAll(fd_, "\r\x1b[K");
    drawn_.clear();
}

std::size_t LiveProgressBars() { return Bars().Size(); }

void ReleaseProgressBars() { Bars().Clear(); }

namespace ops {

// The window and the number are ignored; the new bar starts with the range 0 to 100.
Progress ProgressNew(HostWindow, int32_t) { return ToHandle(Bars().Add(std::make_unique<ProgressBar>())); }

void ProgressSetTitle(Progress progress, const char16_t* title) {
    if (ProgressBar* bar = Find(progress)) bar->SetTitle(title != nullptr ? std::u16string(title) : std::u16string());
}

void ProgressSetRange(Progress progress, int32_t minimum, int32_t maximum) {
    if (ProgressBar* bar = Find(progress)) bar->SetRange(minimum, maximum);
}

void ProgressSetPos(Progress progress, int32_t position) {
    if (ProgressBar* bar = Find(progress)) bar->SetPosition(position);
}

void ProgressPump(Progress progress) {
    if (ProgressBar* bar = Find(progress)) bar->Pump();
}

int32_t ProgressIsCancelled(Progress progress) {
    ProgressBar* bar = Find(progress);
    return bar != nullptr && bar->IsCancelled() ? 1 : 0;
}

void ProgressDestroy(Progress progress) { Bars().Destroy(progress); }

void ProgressSetState(Progress progress, int32_t state) {
    if (ProgressBar* bar = Find(progress)) bar->SetState(state);
}

}  // namespace ops

int InterruptsReceived() { return static_cast<int>(g_interrupts); }

}  // namespace editor
