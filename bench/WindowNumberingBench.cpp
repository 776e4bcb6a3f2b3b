// "alle umbenennen" in the window against `quillet-cli rename` on the same folder of N
// small pictures (N = 2,000 and 20,000), the window's list already read: the window's
// numbering should cost what the command line's costs, plus drawing its progress. Each
// run gives every file a new name (two patterns in turn).
// Usage: bench_window_numbering [--benchmark_...]   (offscreen unless QT_QPA_PLATFORM says)
#include "app/UQuillet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder of count one-byte pictures in its own temporary place, with the journal
// folder beside it.
class TBenchFolder {
public:
    explicit TBenchFolder(int count) {
        char pattern[] = "/tmp/quillet-bench-XXXXXX";
        FRoot = mkdtemp(pattern);
        fs::create_directory(Folder());
        for (int i = 0; i < count; ++i)
            std::ofstream(Folder() + "p" + std::to_string(100000 + i) + ".png") << 'x';
        setenv("XDG_STATE_HOME", (FRoot + "/state").c_str(), 1);
    }
    ~TBenchFolder() { fs::remove_all(FRoot); }
    std::string Root() const { return FRoot; }
    std::string Folder() const { return FRoot + "/Bilder/"; }

private:
    std::string FRoot;
};

const char* Pattern(int run) {
    return run % 2 ? "Bild 00001" : "Foto 00001";
}

void WindowNumbering(benchmark::State& state) {
    TBenchFolder folder(int(state.range(0)));
    const std::string ini = folder.Root() + "/quillet.ini";
    std::ofstream(ini) << "[Datenpfad]\nRoot=" << folder.Root() << "\nPath=" << folder.Folder()
                       << "\n";
    Quillet::TForm1 form(QString::fromStdString(ini));
    form.show();
    while (form.FolderLoader->Loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    int run = 0;
    for (auto _ : state) {
        form.LabeledEdit1->setText(QString::fromLatin1(Pattern(++run)));
        form.RenameAllButton->click();
    }
}
BENCHMARK(WindowNumbering)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void CliRename(benchmark::State& state) {
    TBenchFolder folder(int(state.range(0)));
    int run = 0;
    for (auto _ : state) {
        const std::string command = std::string(QUILLET_CLI) + " rename --sort name --pattern '" +
                                    Pattern(++run) + "' '" + folder.Folder() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) state.SkipWithError("quillet-cli rename failed");
    }
}
BENCHMARK(CliRename)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
