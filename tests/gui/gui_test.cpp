/*
 * Drives the real program as a separate process on a test display and judges it by its files, exit
 * status and looks. Tests read where controls lie from the dialog templates or layout files, start
 * a Program in the test's own folder, click at those places and compare pictures with stored
 * references. One display serves a whole suite, while each test gets a fresh folder. With
 * ANNOTIX_UPDATE_SCREENSHOTS set to 1, the picture checks write their files instead of comparing.
 */
#include "gui_test.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace gui_test {
namespace {

// Computes in floating point and rounds halves away from zero: 50 units at 7/4 are 87.5, which
// gives 88 where integer division would give 87.
int DialogUnits(int v, int num, int den) { return static_cast<int>(std::lround(static_cast<double>(v) * num / den)); }

bool Updating() {
    const char* v = std::getenv("ANNOTIX_UPDATE_SCREENSHOTS");
    return v && std::string(v) == "1";
}

}  // namespace

XDisplay* GuiTest::display_ = nullptr;

// A file that cannot be opened reads as empty text, which lets WaitForText poll for one that does
// not exist yet.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The whole content must match, not a part of it. The check after the loop covers the last sleep,
// and makes a timeout of 0 a single look.
bool WaitForText(const fs::path& path, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (ReadText(path) == text) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ReadText(path) == text;
}

std::map<int, Place> TemplatePlaces(const fs::path& dlg, const fs::path& ids) {
    // Ids are written as the header's names, or as numbers.
    std::map<std::string, int> symbols = {{"IDOK", 1}, {"IDCANCEL", 2}};
    std::istringstream header(ReadText(ids));
    const std::regex define(R"(^#define\s+(\w+)\s+(\d+))");
    for (std::string line; std::getline(header, line);) {
        std::smatch m;
        if (std::regex_search(line, m, define)) symbols[m[1]] = std::stoi(m[2]);
    }
    // CONTROL id class style "text" x y cx cy; Segoe UI 9 points at 96 dpi
    // makes a dialog unit 7/4 by 15/8 pixels.
    std::map<int, Place> places;
    std::istringstream in(ReadText(dlg));
    std::string line;
    // The quoted text may hold escaped quotes, and whatever follows the four numbers is ignored.
    // Lines of another shape are skipped.
    const std::regex control(R"(^CONTROL\s+(\w+)\s+\S+\s+\S+\s+"(?:[^"\\]|\\.)*"\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+))");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, control)) continue;
        const int x = std::stoi(m[2]), y = std::stoi(m[3]), cx = std::stoi(m[4]), cy = std::stoi(m[5]);
        Place p;
        p.x = DialogUnits(x, 7, 4);
        p.y = DialogUnits(y, 15, 8);
        // The size is the distance between the two rounded edges, not the rounded size, so that
        // neighbours sharing an edge still meet. With x 2 and cx 5 the edges are 3.5 and 12.25,
        // rounded to 4 and 12: a width of 8, though 5 units alone would round to 9.
        p.width = DialogUnits(x + cx, 7, 4) - p.x;
        p.height = DialogUnits(y + cy, 15, 8) - p.y;
        const std::string id = m[1];
        // A name the header does not define reaches stoi, which throws. When an id occurs twice,
        // the later line wins.
        places[symbols.count(id) ? symbols[id] : std::stoi(id)] = p;
    }
    return places;
}

std::map<std::string, Place> LayoutPlaces(const fs::path& ui) {
    std::map<std::string, Place> places;
    std::istringstream in(ReadText(ui));
    std::string line;
    auto number = [](const std::string& line, const char* key) {
        std::smatch m;
        // The word boundary keeps a key from matching the tail of a longer word, as x= would in
        // max=. An absent attribute counts as 0.
        return std::regex_search(line, m, std::regex(std::string("\\b") + key + "=(\\d+)")) ? std::stoi(m[1]) : 0;
    };
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(\bname=(\w+))"))) continue;
        // These numbers are taken as they stand, without the dialog unit conversion of
        // TemplatePlaces.
        places[m[1]] = {number(line, "x"), number(line, "y"), number(line, "width"), number(line, "height")};
    }
    return places;
}

Program::Program(const std::vector<std::string>& args, const fs::path& dir, const std::string& display,
                 const std::vector<std::string>& environment)
    : err_(dir / "stderr") {
    std::vector<std::string> words = {ANNOTIX_BIN};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv, like envp below, points into the strings of its vector, so the vector must be complete
    // before the pointers are taken and must outlive the spawn.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // A desktop of its own: no settings, sessions or accessibility bus of the machine's.
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "run");
    // The XDG specification requires the runtime folder to be accessible to its owner alone.
    fs::permissions(dir / "run", fs::perms::owner_all);
    std::vector<std::string> env = {"DISPLAY=" + display,
                                    "HOME=" + (dir / "home").string(),
                                    "XDG_CONFIG_HOME=" + (dir / "home" / ".config").string(),
                                    "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                                    "GSETTINGS_BACKEND=memory",
                                    "NO_AT_BRIDGE=1",
                                    "GTK_THEME=Adwaita",
                                    "LC_ALL=C.UTF-8"};
    // A sanitizer build's settings (its suppressions) reach the program too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    // Programs the test puts in its bin folder come first (a desktop's file opener).
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The file is truncated at each start, so when a test starts a second program in the same
    // folder, the first one's messages must be read before.
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Only the child changes folder; relative paths among its arguments then resolve against dir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    // pid_ is set only when the spawn succeeded; otherwise Wait returns at once with the stored
    // status.
    if (posix_spawn(&pid, ANNOTIX_BIN, &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
    // A program still running gets one more poll, about 20 ms later, and is then killed and
    // reaped, so none outlives its object.
    if (pid_ > 0) Wait(1);
}

// Polls without blocking, so a limit of 50 is noticed at the check after 60 ms. A normal exit
// gives the exit code; death by a signal or running out of time gives -1. Once the process is
// reaped pid_ is -1, so a later call never waits for or kills a reused process number.
int Program::Wait(int timeoutMs) {
    if (pid_ <= 0) return status_;
    for (int waited = 0;; waited += 20) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (waited >= timeoutMs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

std::string Program::Errors() const { return ReadText(err_); }

void GuiTest::SetUpTestSuite() { display_ = new XDisplay; }

void GuiTest::TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
}

void GuiTest::SetUp() {
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs without a
    // display or a folder.
    ASSERT_TRUE(display_->Ok()) << display_->Failure();
    std::string pattern = (fs::temp_directory_path() / "annotix-gui-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void GuiTest::TearDown() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::unique_ptr<Program> GuiTest::Start(const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment) {
    return std::make_unique<Program>(args, dir_, display_->Name(), environment);
}

// Offsets count from the control's top left corner, and a negative one means the middle on that
// axis. A dialog at x 100 with a control at 20, 75 wide, is clicked at 100 + 20 + 37 = 157.
void GuiTest::ClickAt(const Box& dialog, const Place& place, int dx, int dy) {
    display_->Click(dialog.x + place.x + (dx < 0 ? place.width / 2 : dx),
                    dialog.y + place.y + (dy < 0 ? place.height / 2 : dy));
}

void GuiTest::Document(const Picture& picture, const std::string& name) {
    if (!Updating()) return;
    EXPECT_TRUE(picture.Save(fs::path(ANNOTIX_DOCS_SCREENSHOTS) / (name + ".png")));
}

void GuiTest::ExpectLooksLike(const Picture& picture, const std::string& name) {
    const fs::path reference = fs::path(ANNOTIX_GUI_REFERENCE) / (name + ".png");
    if (Updating()) {
        EXPECT_TRUE(picture.Save(reference));
        return;
    }
    const auto expected = Picture::Load(reference);
    ASSERT_TRUE(expected) << "no reference " << reference;
    // Text edges may differ by a shade between font renderers; layouts may not.
    const double difference = picture.Difference(*expected);
    // The difference is a fraction, so 0.01 lets one percent of the pixels differ; 0.025 fails and
    // is reported as 2.5%.
    if (difference > 0.01) {
        // Saved outside dir_, which TearDown deletes, so the picture can still be looked at after
        // the run.
        const fs::path got = fs::temp_directory_path() / ("annotix-gui-" + name + ".png");
        picture.Save(got);
        ADD_FAILURE() << name << ": " << difference * 100 << "% of the pixels differ from " << reference
                      << "; the screenshot is " << got;
    }
}

}  // namespace gui_test
