#pragma once
// Helpers shared by the test suites: temporary folders, file bytes, the corpus of real
// photos, running an independent tool as an oracle, and checking the errors we raise.

#include "platform/FormatSettings.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace QuilletTest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (fs::temp_directory_path() / "quillet-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TTempDir() {
        std::error_code ignored;
        fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(FPath, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const fs::path& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
    fs::path FPath;
};

inline std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The names of everything in a folder, sorted.
// Two damaged copies of the camera fixture (an Exif APP1 segment of 660 bytes at byte 20):
// one cut short inside that segment, as a copy that broke off; one whose segment ends
// after 6 bytes of the TIFF header, so that the EXIF data stops inside its own header.
inline std::vector<uint8_t> CameraFixture() {
    return ReadFileBytes(QUILLET_SOURCE_DIR "/tests/fixtures/exif-canon-thumbnail.jpg");
}
inline std::vector<uint8_t> CutCameraJPEG() {
    auto bytes = CameraFixture();
    bytes.resize(400);
    return bytes;
}
inline std::vector<uint8_t> DamagedExifCameraJPEG() {
    auto bytes = CameraFixture();
    bytes.at(23) = 2 + 6 + 6; // the length: itself, "Exif\0\0" and "MM\0*\0\0"
    bytes.at(22) = 0;
    return bytes;
}

inline std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Name -> content of every file of a folder.
inline std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto bytes = ReadFileBytes(entry.path());
        contents[entry.path().filename()] = std::string(bytes.begin(), bytes.end());
    }
    return contents;
}

// The contents of a folder whatever their names: nothing lost, nothing doubled.
inline std::multiset<std::string> ContentsOf(const std::map<std::string, std::string>& folder) {
    std::multiset<std::string> contents;
    for (const auto& [name, content] : folder)
        contents.insert(content);
    return contents;
}

// The folder of real sample pictures, or an empty path when it is not there.
inline fs::path CorpusDir() {
    const char* fromEnv = std::getenv("QUILLET_CORPUS_DIR");
    fs::path dir = fromEnv && *fromEnv ? fs::path(fromEnv) : fs::path(QUILLET_CORPUS_DIR);
    return fs::is_directory(dir / "jpeg") ? dir : fs::path();
}

#define QUILLET_REQUIRE_CORPUS()                                                                   \
    if (::QuilletTest::CorpusDir().empty()) GTEST_SKIP() << "corpus folder missing: skipped"

// Runs a shell command; returns its exit status and fills output with its stdout.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    std::string text;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        text.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveTool(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

#define QUILLET_REQUIRE_TOOL(name)                                                                 \
    if (!::QuilletTest::HaveTool(name)) GTEST_SKIP() << name << " is not installed: skipped"

// Whether strace can trace a process here (a container may forbid it).
inline bool StraceCanTrace() {
    return HaveTool("strace") && RunCommand("strace -f -o /dev/null true 2>/dev/null") == 0;
}

// Quotes a path for the shell.
inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// exiftool's output, standard output and errors, for the given arguments; in UTC, so that
// the file times it prints do not depend on the machine.
inline std::string Exiftool(const std::string& args) {
    std::string out;
    RunCommand("TZ=UTC exiftool " + args + " 2>&1", &out);
    return out;
}

#ifdef QUILLET_CLI
enum class TLeakCheck { On, Off };

// The shell command that runs quillet-cli with args, in the one environment of the CLI
// tests: the C.UTF-8 locale and UTC, so that messages and times do not depend on the
// machine, and the given assignments (such as XDG_STATE_HOME=...). Leak checking at exit is
// off where a test counts the process's system calls or runs it over the whole corpus.
inline std::string CliCommand(const std::string& args, TLeakCheck leaks = TLeakCheck::On,
                              const std::string& environment = "") {
    return std::string("env ") + (leaks == TLeakCheck::Off ? "ASAN_OPTIONS=detect_leaks=0 " : "") +
           "LC_ALL=C.UTF-8 TZ=UTC " + (environment.empty() ? "" : environment + " ") +
           ShellQuote(QUILLET_CLI) + " " + args;
}

// Runs quillet-cli with args; returns its exit status and fills output with its standard
// output and errors with its error output.
inline int RunCli(const std::string& args, std::string* output = nullptr,
                  std::string* errors = nullptr, const std::string& environment = "") {
    TTempDir errorDir;
    const std::string errorFile = errorDir / "stderr.txt";
    const int status = RunCommand(
        CliCommand(args, TLeakCheck::On, environment) + " 2>" + ShellQuote(errorFile), output);
    if (errors) {
        const auto bytes = ReadFileBytes(errorFile);
        errors->assign(bytes.begin(), bytes.end());
    }
    return status;
}
#endif

// Sets the process-wide decimal separator for as long as the object lives.
class TDecimalSeparator {
public:
    explicit TDecimalSeparator(char separator) : FOld(Quillet::FormatSettings().DecimalSeparator) {
        Quillet::FormatSettings().DecimalSeparator = separator;
    }
    ~TDecimalSeparator() { Quillet::FormatSettings().DecimalSeparator = FOld; }
    TDecimalSeparator(const TDecimalSeparator&) = delete;
    TDecimalSeparator& operator=(const TDecimalSeparator&) = delete;

private:
    char FOld;
};

inline std::string TypeName(const std::type_info& type) {
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
    return name ? name.get() : type.name();
}

} // namespace QuilletTest

// Expects statement to throw an exception of exactly the class type (not a subclass or a
// base) whose what() is message.
#define EXPECT_THROW_MSG(statement, type, message)                                                 \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << #statement " threw nothing; expected " #type;                         \
        } catch (const std::exception& quilletError) {                                             \
            EXPECT_EQ(::QuilletTest::TypeName(typeid(quilletError)),                               \
                      ::QuilletTest::TypeName(typeid(type)))                                       \
                << #statement << " threw: " << quilletError.what();                                \
            EXPECT_EQ(std::string(quilletError.what()), std::string(message)) << #statement;       \
        }                                                                                          \
    } while (false)
