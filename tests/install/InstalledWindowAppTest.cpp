// The installed quillet started on a folder or a picture, as the desktop's menu entry and
// file manager start it, in a real X window on a virtual display.

#include "StagedInstall.h"

#include <QColor>
#include <QImage>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace QuilletTest;

namespace {

// A program started in the background and ended with the test.
class TChild {
public:
    // keepFd stays open in the child (for Xvfb's -displayfd); env entries are NAME=VALUE;
    // what the child writes to stderr goes to errorLog when one is named.
    TChild(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
           const std::string& folder = {}, int keepFd = -1, const std::string& errorLog = {}) {
        FPid = fork();
        if (FPid != 0) return;
        for (const auto& assignment : env) {
            const auto equals = assignment.find('=');
            setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
        }
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        const int errors =
            errorLog.empty() ? devNull : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, STDERR_FILENO);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~TChild() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    bool Running() {
        if (FPid > 0 && waitpid(FPid, &FStatus, WNOHANG) != 0) FPid = -1;
        return FPid > 0;
    }
    // How the child ended, once Running() has seen it end.
    std::string Ending() const {
        if (WIFEXITED(FStatus)) return "exit status " + std::to_string(WEXITSTATUS(FStatus));
        if (WIFSIGNALED(FStatus)) return "signal " + std::to_string(WTERMSIG(FStatus));
        return "status " + std::to_string(FStatus);
    }

private:
    pid_t FPid = -1;
    int FStatus = 0;
};

// An X server of its own for the test, without a window manager. It must not reset when its
// last client leaves: a program started right after the previous one ended would meet the
// reset and find no display.
class TVirtualDisplay {
public:
    TVirtualDisplay() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        FServer = std::make_unique<TChild>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1280x800x24", "-nolisten", "tcp", "-noreset"},
            std::vector<std::string>{}, std::string(), fds[1]);
        close(fds[1]);
        // Xvfb writes the number and then a line feed, which it must be able to write.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c;
        while (poll(&ready, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        if (!number.empty()) FName = ":" + number;
        close(fds[0]);
    }
    const std::string& Name() const { return FName; }

private:
    std::unique_ptr<TChild> FServer;
    std::string FName;
};

constexpr auto StartTimeout = std::chrono::seconds(90);
constexpr auto PollInterval = std::chrono::milliseconds(100);
// The preview of a one-coloured picture covers far more of the screen than this.
constexpr int PreviewPixels = 100000;

class InstalledWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("Xvfb") || !HaveTool("import")) GTEST_SKIP() << "Xvfb or import missing";
        ASSERT_FALSE(Display.Name().empty()) << "Xvfb did not start";
    }

    // Starts the installed quillet with argument in folder and waits until the screen shows
    // mostly colour; the screen as last seen.
    QImage StartAndWaitFor(const std::string& argument, const QColor& colour,
                           const std::string& folder) {
        TChild quillet({Staged("usr/bin/quillet"), argument},
                       {"DISPLAY=" + Display.Name(), "QT_QPA_PLATFORM=xcb",
                        "HOME=" + Home.Path().string(), "XDG_CONFIG_HOME=" + (Home / ".config"),
                        "XDG_STATE_HOME=" + (Home / ".state")},
                       folder, -1, Home / "quillet.log");
        const std::string shot = Home / "screen.png";
        QImage screen;
        const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
        while (std::chrono::steady_clock::now() < deadline && quillet.Running()) {
            if (RunCommand("import -display " + Display.Name() + " -window root " +
                           ShellQuote(shot) + " 2>/dev/null") == 0 &&
                screen.load(QString::fromStdString(shot)) &&
                Count(screen, colour) >= PreviewPixels) {
                WindowIcon = WindowIconSizes();
                return screen;
            }
            std::this_thread::sleep_for(PollInterval);
        }
        ADD_FAILURE() << (quillet.Running() ? "still starting after the timeout"
                                            : "quillet ended during its start, " + quillet.Ending())
                      << "; what it wrote:\n"
                      << [&] {
                             const auto log = ReadFileBytes(Home / "quillet.log");
                             return std::string(log.begin(), log.end());
                         }();
        return screen;
    }

    static int Count(const QImage& screen, const QColor& colour) {
        int count = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                count += screen.pixelColor(x, y) == colour;
        return count;
    }

    // The icon sizes the main window offers to the desktop (xprop's summary lines).
    std::string WindowIconSizes() const {
        if (!HaveTool("xwininfo") || !HaveTool("xprop")) return "(xprop missing)";
        std::string icons;
        RunCommand("id=$(xwininfo -display " + Display.Name() +
                       " -root -tree | grep '\"Quillet\": (\"quillet\"' | awk '{print $1}');"
                       " xprop -display " +
                       Display.Name() + " -id \"$id\" _NET_WM_ICON | grep -o 'Icon ([0-9 x]*)'",
                   &icons);
        return icons;
    }

    void MakePicture(const std::string& colour, const std::string& fileName) {
        ASSERT_EQ(RunCommand("convert -size 60x40 xc:" + colour + " " + ShellQuote(fileName)), 0);
    }

    TVirtualDisplay Display;
    TTempDir Home, Pictures;
    std::string WindowIcon;
};

} // namespace

TEST_F(InstalledWindow, AFolderGivenIsListedAndItsPictureShown) {
    fs::create_directories(Pictures.Path() / "Urlaub");
    MakePicture("red", Pictures / "Urlaub/Hafen.png");
    // A relative path, as a shell in the parent folder passes it.
    const QImage screen = StartAndWaitFor("Urlaub", Qt::red, Pictures.Path().string());
    EXPECT_GE(Count(screen, Qt::red), PreviewPixels) << "the folder's picture is not shown";
    EXPECT_NE(WindowIcon.find("Icon (16 x 16)"), std::string::npos) << WindowIcon;
    EXPECT_NE(WindowIcon.find("Icon (48 x 48)"), std::string::npos) << WindowIcon;
}

TEST_F(InstalledWindow, APictureGivenIsTheOneShown) {
    MakePicture("red", Pictures / "Hafen.png");
    MakePicture("blue", Pictures / "Strand.png");
    MakePicture("lime", Pictures / "Wald.png");
    for (const auto& [name, colour] :
         {std::pair{"Strand.png", QColor(Qt::blue)}, std::pair{"Wald.png", QColor(Qt::green)},
          std::pair{"Hafen.png", QColor(Qt::red)}}) {
        const QImage screen = StartAndWaitFor(Pictures / name, colour, Home.Path().string());
        EXPECT_GE(Count(screen, colour), PreviewPixels) << name << " is not the picture shown";
    }
}
