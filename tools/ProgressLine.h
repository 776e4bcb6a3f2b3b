#pragma once
// A progress line for the terminal.

#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace Quillet::Cli {

// One line on stderr that is rewritten in place, shown only when stderr is a terminal and
// the work takes long enough to be worth it.
class TProgressLine {
public:
    TProgressLine() : FShown(::isatty(STDERR_FILENO) == 1) {}
    ~TProgressLine() { Finish(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    void Show(const std::string& text) {
        if (!FShown) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - FStart < Delay || now - FLast < Interval) return;
        FLast = now;
        std::fprintf(stderr, "\r%s\033[K", text.c_str());
        FWritten = true;
    }
    // Clears the line, so that a message or the next prompt starts on a clean line.
    void Finish() {
        if (FWritten) std::fputs("\r\033[K", stderr);
        FWritten = false;
    }

private:
    static constexpr std::chrono::milliseconds Delay{300};
    static constexpr std::chrono::milliseconds Interval{100};
    const bool FShown;
    bool FWritten = false;
    const std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point FLast{};
};

} // namespace Quillet::Cli
