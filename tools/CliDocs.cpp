// Writes the parts of quillet-cli's documentation that are made from its table of
// commands, when the program is built (data/CMakeLists.txt):
//   quillet-cli-docs man TEMPLATE OUT    the manual page: TEMPLATE with its line
//                                        "@QUILLET_CLI_COMMANDS@" replaced by the commands
//   quillet-cli-docs completion OUT      the bash completion

#include "CliTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    using namespace Quillet::Cli;
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "completion" && argc == 3) return Write(argv[2], BashCompletion()) ? 0 : 1;
    if (what != "man" || argc != 4) {
        std::fputs("usage: quillet-cli-docs man TEMPLATE OUT | completion OUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    std::string text = page.str();
    const std::string marker = "@QUILLET_CLI_COMMANDS@\n";
    const size_t at = text.find(marker);
    if (!in || at == std::string::npos) {
        std::fprintf(stderr, "quillet-cli-docs: %s holds no line %s", argv[2], marker.c_str());
        return 1;
    }
    text.replace(at, marker.size(), ManualPageCommands());
    return Write(argv[3], text) ? 0 : 1;
}
