#pragma once
// The system calls a run made on one file, read from an strace log: for the tests that guard
// how often a photo is read, sought and copied.

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace QuilletTest {

struct TFileCalls {
    int Reads = 0; // read, pread64, readv, preadv
    int64_t BytesRead = 0;
    int Seeks = 0;
    int KernelCopies = 0; // copy_file_range and sendfile that moved bytes
};

// The calls on each descriptor opened for file, from open to close, one entry per opening.
inline std::vector<TFileCalls> CallsPerOpening(const std::string& log, const std::string& file) {
    const std::regex open("openat\\(AT_FDCWD, \"" + file + "\", [^)]*\\) = (\\d+)");
    const std::regex call("(\\w+)\\((\\d+)[,)]");
    // sendfile names its source second.
    const std::regex returned(" = (\\d+)$");
    const std::regex sendfile("sendfile\\(\\d+, (\\d+),.*= \\d+$");
    std::vector<TFileCalls> openings;
    std::string fd;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, open)) {
            fd = m[1];
            openings.emplace_back();
        } else if (fd.empty()) {
            continue;
        } else if (std::regex_search(line, m, sendfile) && m[1] == fd) {
            ++openings.back().KernelCopies;
        } else if (std::regex_search(line, m, call) && m[2] == fd) {
            const std::string name = m[1];
            if (name == "close") fd.clear();
            if (name == "read" || name == "pread64" || name == "readv" || name == "preadv") {
                ++openings.back().Reads;
                std::smatch result;
                if (std::regex_search(line, result, returned))
                    openings.back().BytesRead += std::stoll(result[1]);
            }
            if (name == "lseek") ++openings.back().Seeks;
            if (name == "copy_file_range" && line.find(" = -1 ") == std::string::npos)
                ++openings.back().KernelCopies;
        }
    }
    return openings;
}

} // namespace QuilletTest
