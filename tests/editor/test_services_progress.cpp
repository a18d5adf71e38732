// Progress bars (table 22): the summary's run shows one and takes the
// user's cancel from it.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "app/progress.h"
#include "app/services.h"
#include "editor_test.h"
#include "text/unicode.h"

namespace editor_test {
namespace {

// Drives the host's progress calls the way a long page loop would and checks what the bars record,
// draw and cancel. The fixture clears the shared progress hooks around each test, builds a bar
// that already holds position 3, and runs the loop of position, pump and question over a page
// range. Tests set hook fields before making a bar, then read the recorded positions, states and
// counts back from the same hooks. Later tests look at a bar from other sides: interrupt signals,
// terminal output through a pipe, a window under a stand-alone backend, and the text line by
// itself.
class ProgressTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        editor::ResetProgressHooks();
    }
    void TearDown() override {
        // Settings such as drawTo would otherwise carry over into the next test, here as the
        // number of a pipe end that is already closed.
        editor::ResetProgressHooks();
        HostTest::TearDown();
    }
    editor::ProgressHooks& Hooks() { return editor::TestProgressHooks(); }

    // The driver's loop: a position per page, then a pump and the question.
    // The page at which a cancel was seen, or -1.
    int RunPages(Progress bar, int first, int last) {
        for (int p = first; p <= last; ++p) {
            const int n = last - first;
            // A single page has no span to divide by, so it goes straight to 15. For pages 4 to 8
            // the integer division gives 0, 3, 7, 11 and 15.
            HOST(ProgressSetPos)(bar, n < 1 ? 15 : (p - first) * 15 / n);
            HOST(ProgressPump)(bar);
            if (HOST(ProgressIsCancelled)(bar)) {
                // This is the loop's sole state change, so a recorded state of 0 shows that the
                // cancel was noticed here.
                HOST(ProgressSetState)(bar, 0);
                return p;
            }
        }
        return -1;
    }
    Progress NewBar() {
        Progress bar = HOST(ProgressNew)(nullptr, 1);
        HOST(ProgressSetTitle)(bar, u"Creating the comment summary");
        HOST(ProgressSetRange)(bar, 0, 15);
        HOST(ProgressSetPos)(bar, 3);
        return bar;
    }
};

TEST_F(ProgressTest, RecordsPositionsAndCancelsWhereTheHookSays) {
    Progress bar = NewBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(RunPages(bar, 4, 8), -1);
    // The leading 3 comes from NewBar; the other five are one per page.
    EXPECT_EQ(Hooks().positions, (std::vector<int32_t>{3, 0, 3, 7, 11, 15}));
    EXPECT_EQ(Hooks().lastTitle, u"Creating the comment summary");
    EXPECT_TRUE(Hooks().states.empty());
    HOST(ProgressDestroy)(bar);
    EXPECT_EQ(Hooks().created, 1);
    EXPECT_EQ(Hooks().destroyed, 1);

    struct Case {
        const char* name;
        // An empty optional leaves that trigger off. Position 10 is never set, but page 7 sets 11
        // and so passes it, which is enough to cancel.
        std::optional<int32_t> atPosition, afterPositions;
        int cancelledOnPage;
    } cases[] = {
        {"never", std::nullopt, std::nullopt, -1},
        {"at position 7", 7, std::nullopt, 6},
        {"at a position never set exactly", 10, std::nullopt, 7},
        // The caller's 3 counts: the third position set is the second page's.
        {"after three positions", std::nullopt, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per case, so positions and triggers left by the
        // previous case have to be cleared here, before the new triggers are set.
        editor::ResetProgressHooks();
        Hooks().cancelAtPosition = c.atPosition;
        Hooks().cancelAfterPositions = c.afterPositions;
        Progress b = NewBar();
        // The initial position 3 lies below both position triggers and is only the first of three
        // for the count, so no case may be cancelled yet.
        EXPECT_EQ(HOST(ProgressIsCancelled)(b), 0);
        EXPECT_EQ(RunPages(b, 4, 8), c.cancelledOnPage);
        EXPECT_EQ(Hooks().states, c.cancelledOnPage < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{0});
        HOST(ProgressDestroy)(b);
    }
}

TEST_F(ProgressTest, NullAndStaleHandlesAreIgnored) {
    HOST(ProgressSetTitle)(nullptr, u"x");
    HOST(ProgressSetPos)(nullptr, 1);
    HOST(ProgressPump)(nullptr);
    HOST(ProgressSetState)(nullptr, 0);
    HOST(ProgressDestroy)(nullptr);
    EXPECT_EQ(HOST(ProgressIsCancelled)(nullptr), 0);
    Progress bar = NewBar();
    HOST(ProgressDestroy)(bar);
    HOST(ProgressSetPos)(bar, 9);
    HOST(ProgressDestroy)(bar);
    // The second destroy of the same handle must not count, and the 9 sent after the first must
    // not be recorded.
    EXPECT_EQ(Hooks().destroyed, 1);
    EXPECT_EQ(Hooks().positions, (std::vector<int32_t>{3}));

    // Bars a module forgot go at the reset.
    NewBar();
    EXPECT_EQ(editor::LiveProgressBars(), 1u);
    editor::ReleaseServiceObjects();
    EXPECT_EQ(editor::LiveProgressBars(), 0u);
}

// The type is one that a signal handler may write while the test reads it.
volatile std::sig_atomic_t gOwnHandlerCalls = 0;
void OwnHandler(int) { gOwnHandlerCalls = gOwnHandlerCalls + 1; }

TEST_F(ProgressTest, InterruptCancelsLiveBarsUnlessTheProgramHandlesIt) {
    struct sigaction saved {
    }, dflt{};
    dflt.sa_handler = SIG_DFL;
    sigemptyset(&dflt.sa_mask);
    // Installs the default action, whatever the test runner had set, and keeps the previous one in
    // saved for the end of the test.
    ASSERT_EQ(sigaction(SIGINT, &dflt, &saved), 0);

    // Where Ctrl-C would end the process, live bars take it as a cancel.
    Progress a = NewBar();
    Progress b = NewBar();
    // raise returns only after the handler has run, so the cancel can be checked at once.
    std::raise(SIGINT);
    EXPECT_NE(HOST(ProgressIsCancelled)(a), 0);
    HOST(ProgressDestroy)(a);
    // If destroying the first bar had already restored the default action, this signal would end
    // the test process.
    std::raise(SIGINT);  // still a bar alive: the bars' handler stays
    HOST(ProgressPump)(b);
    EXPECT_NE(HOST(ProgressIsCancelled)(b), 0);
    HOST(ProgressDestroy)(b);
    struct sigaction now {};
    // A null new action only queries the current one.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "the default comes back after the last bar";
    // A bar made after the interrupt starts uncancelled.
    Progress c = NewBar();
    EXPECT_EQ(HOST(ProgressIsCancelled)(c), 0);
    HOST(ProgressDestroy)(c);

    // A program with a handler of its own (the command line ends at once) keeps it.
    struct sigaction own {};
    own.sa_handler = &OwnHandler;
    sigemptyset(&own.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &own, nullptr), 0);
    gOwnHandlerCalls = 0;
    Progress d = NewBar();
    std::raise(SIGINT);
    EXPECT_EQ(gOwnHandlerCalls, 1);
    EXPECT_EQ(HOST(ProgressIsCancelled)(d), 0);
    HOST(ProgressDestroy)(d);
    // With the bar gone the program's handler must still be installed: the count reaches 2, where
    // the default action would end the process.
    std::raise(SIGINT);
    EXPECT_EQ(gOwnHandlerCalls, 2);
    sigaction(SIGINT, &saved, nullptr);
}

// Reads until nothing is left. The descriptor must be non-blocking: while the write end is open,
// an empty pipe then makes read fail and ends the loop, where a blocking read would wait forever.
std::string Drain(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

TEST_F(ProgressTest, DrawsOneLineAndClearsIt) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
    Hooks().drawTo = pipeFds[1];
    Progress bar = HOST(ProgressNew)(nullptr, 1);
    // A title may carry terminal controls; they must not reach the terminal.
    HOST(ProgressSetTitle)(bar, u"Summary \x1b]0;owned\x07 \u00e9t\u00e9");
    HOST(ProgressSetRange)(bar, 0, 15);
    HOST(ProgressSetPos)(bar, 15);
    HOST(ProgressPump)(bar);
    HOST(ProgressDestroy)(bar);
    // Drained after the destroy, so that the final clearing of the line is included.
    const std::string out = Drain(pipeFds[0]);
    close(pipeFds[0]);
    close(pipeFds[1]);

    // The escape and bell characters each became a space, which with the space already in the
    // title makes two before the accented word. Position 15 of 15 fills all 24 cells.
    EXPECT_NE(out.find("Summary  ]0;owned  \xc3\xa9t\xc3\xa9 [########################] 100%"), std::string::npos)
        << out;
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    std::size_t escapes = 0, clears = 0;
    for (std::size_t i = 0; i < out.size(); ++i) escapes += out[i] == '\x1b';
    for (std::size_t at = out.find("\r\x1b[K"); at != std::string::npos; at = out.find("\r\x1b[K", at + 1)) ++clears;
    // Each clear sequence holds one escape character, so equal counts mean that no other escape,
    // such as one from the title, got through.
    EXPECT_EQ(escapes, clears);
    // The last thing written clears the line.
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.substr(out.size() - 4), "\r\x1b[K");
}

// In front of a person the bar is a window of its own, drawn as it moves,
// and closing it cancels.
TEST_F(ProgressTest, AWindowWhenAPersonSeesWindows) {
    // Reports that windows are shown and counts refreshes; the remaining answers are fixed, as the
    // test needs no input or dialogs.
    struct Shown final : winsys::Backend {
        int refreshes = 0;
        bool NextInput(winsys::Window*) override { return false; }
        int32_t ShowMessageBox(const winsys::MessageBoxRequest&) override { return 1; }
        std::optional<std::u16string> ShowFileDialog(const winsys::FileDialogRequest&) override { return {}; }
        std::optional<uint32_t> ShowColourDialog(winsys::ColourDialogRequest&) override { return {}; }
        bool ShowsWindows() const override { return true; }
        void Refresh() override { ++refreshes; }
    } shown;
    // Records just what the test checks: the rectangles filled in one particular colour and the
    // last text drawn.
    struct Fills final : winsys::Painter {
        std::vector<winsys::Rect> green;
        std::u16string text;
        void Fill(const winsys::Rect& r, uint32_t colour) override {
            if (colour == 0x25B006) green.push_back(r);
        }
        void Frame(const winsys::Rect&, uint32_t, int32_t) override {}
        void Line(winsys::Point, winsys::Point, uint32_t, int32_t) override {}
        void Text(const winsys::Rect&, const std::u16string& t, const winsys::Font&, uint32_t, uint32_t) override {
            text = t;
        }
        void Image(const winsys::Rect&, int32_t, int32_t, const uint32_t*) override {}
        void Control(Part, const winsys::Rect&, uint32_t) override {}
        uint32_t SelectedTextColour() const override { return 0; }
    };
    winsys::SetBackend(&shown);
    const size_t windowsBefore = winsys::TopLevelWindows().size();
    {
        // The inner scope destroys the bar while the backend is still set, so the window count
        // after it shows whether the window went too.
        editor::ProgressBar bar;
        ASSERT_NE(bar.Window(), nullptr);
        bar.SetTitle(u"Building the summary");
        bar.SetRange(0, 4);  // still none done: nothing new
        bar.SetPosition(1);
        bar.SetPosition(1);  // nothing new to show
        EXPECT_EQ(shown.refreshes, 2) << "the title, then a quarter done";
        EXPECT_EQ(winsys::GetTitle(bar.Window()), u"Building the summary");
        Fills fills;
        // The painter's address travels as the message's integer argument, and the paint is done
        // by the time SendMessage returns.
        winsys::SendMessage(bar.Window(), winsys::msg::kPaintOn, 0, reinterpret_cast<intptr_t>(&fills));
        EXPECT_EQ(fills.text, u"Building the summary");
        ASSERT_EQ(fills.green.size(), 1u);
        const winsys::Rect all = {16, 48, 420 - 16, 64};
        // The whole track is 404 - 16 = 388 wide, so one step of four fills 97.
        EXPECT_EQ(fills.green[0].Width(), all.Width() / 4);
        EXPECT_FALSE(bar.IsCancelled());
        winsys::SendMessage(bar.Window(), winsys::msg::kClose);
        EXPECT_TRUE(bar.IsCancelled());
    }
    EXPECT_EQ(winsys::TopLevelWindows().size(), windowsBefore) << "the window goes with the bar";
    // The backend is a local object, so it must be unset before the test returns.
    winsys::SetBackend(nullptr);
}

TEST_F(ProgressTest, LineFitsTheTerminal) {
    editor::ProgressBar bar;
    bar.SetTitle(std::u16string(200, u'\u00e9'));
    bar.SetRange(10, 20);
    bar.SetPosition(15);
    const std::string line = bar.Render(40);
    // Counted in UTF-16 units because each accented letter takes two bytes in UTF-8 but one
    // column. The line stays one short of the 40 columns.
    EXPECT_EQ(editor::Utf8ToUtf16(line).size(), 39u);
    bar.SetTitle(u"t");
    const std::string wide = bar.Render(200);
    // Position 15 is halfway from 10 to 20, so the range's start is subtracted before the
    // percentage is taken.
    EXPECT_EQ(wide.substr(wide.size() - 4), " 50%");
    // Positions outside the range draw at its ends.
    bar.SetPosition(-5);
    EXPECT_NE(bar.Render(300).find("[                        ] 0%"), std::string::npos);
}

}  // namespace
}  // namespace editor_test
