#pragma once
// The program as `cmake --install --prefix /usr` puts it into a staging folder.

#include "TestSupport.h"

namespace QuilletTest {

// The staging folder (DESTDIR) of one install of this build, made on first use.
inline const fs::path& StagedInstall() {
    static const TTempDir stage;
    static const bool installed = [] {
        const int status = RunCommand("DESTDIR=" + ShellQuote(stage.Path().string()) + " " +
                                      ShellQuote(QUILLET_CMAKE) + " --install " +
                                      ShellQuote(QUILLET_BUILD_DIR) + " --prefix /usr >/dev/null");
        EXPECT_EQ(status, 0) << "cmake --install failed";
        return status == 0;
    }();
    (void)installed;
    return stage.Path();
}

inline std::string Staged(const std::string& path) {
    return (StagedInstall() / path).string();
}

} // namespace QuilletTest
