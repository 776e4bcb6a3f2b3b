// Every command of quillet-cli as a script meets it: the end of the options, unknown
// options, files that are missing, folders, unreadable and oddly named files, each with its
// exit status and both streams; and output a program can read back.

#include "TestSupport.h"
#include "core/PictureKind.h"
#include "exif/JPEGImage.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

using namespace QuilletTest;

namespace {

struct TResult {
    int Status;
    std::string Out;
    std::string Err;
};

// Runs quillet-cli with args in folder, so that names can be given as they are; the shared
// thumbnails go to a hidden folder there.
TResult RunIn(const fs::path& folder, const std::string& args) {
    TTempDir errorDir;
    const std::string errorFile = errorDir.Path() / "stderr.txt";
    TResult result;
    result.Status =
        RunCommand("cd " + ShellQuote(folder.string()) + " && " +
                       CliCommand(args, TLeakCheck::On,
                                  "XDG_CACHE_HOME=" + ShellQuote((folder / ".cache").string())) +
                       " 2>" + ShellQuote(errorFile),
                   &result.Out);
    const auto bytes = ReadFileBytes(errorFile);
    result.Err.assign(bytes.begin(), bytes.end());
    return result;
}

// A small grey JPEG without metadata, made by our own encoder.
void WriteJPEG(const fs::path& path) {
    Vexa::Exif::TBitmap bitmap{16, 8, 3, std::vector<uint8_t>(16 * 8 * 3, 0x80)};
    Vexa::Exif::TJPEGImage image;
    image.Assign(bitmap);
    Quillet::TFileStream file(path.string(), Quillet::TFileMode::fmCreate);
    image.SaveToStream(file);
}

// One command and how it is called; "%" stands for its file or folder.
struct TCommand {
    const char* Name;
    const char* Args;
    bool TakesFolder;
};

const TCommand Commands[] = {
    {"check", "check %", true},
    {"comment", "comment %", false},
    {"convert", "convert % aus.png", false},
    {"get", "get %", false},
    {"list", "list %", true},
    {"preview", "preview % aus.png", false},
    {"rename", "rename --pattern 'Bild 01' --dry-run %", true},
    {"report", "report %", false},
    {"rotate", "rotate %", false},
    {"segments", "segments %", false},
    {"settime", "settime % '2024-05-06 07:08:09'", false},
    {"tags", "tags %", false},
    {"thumbnail", "thumbnail % aus.png", false},
    {"thumbnails", "thumbnails %", true},
};

std::string With(const TCommand& command, const std::string& operand) {
    std::string args = command.Args;
    return args.replace(args.find('%'), 1, operand);
}

// A folder holding, for file commands, "-bild.jpg", "bad\xff.jpg" and a folder "ordner.jpg";
// for folder commands the folders "-ordner" and "bad\xff", each with a dated picture.
class CliArguments : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"-bild.jpg", "bad\xff.jpg", "bild.jpg"})
            WriteJPEG(Dir.Path() / name);
        for (const char* folder : {"-ordner", "bad\xff", "ordner.jpg"}) {
            fs::create_directory(Dir.Path() / folder);
            WriteJPEG(Dir.Path() / folder / "IMG_20240102_030405.jpg");
        }
    }
    TTempDir Dir;
};

TEST_F(CliArguments, EveryCommandReadsItsArgumentsTheSameWay) {
    for (const TCommand& command : Commands) {
        SCOPED_TRACE(command.Name);
        const std::string name = command.Name;
        const std::string dashed = command.TakesFolder ? "-ordner" : "-bild.jpg";
        const std::string odd = command.TakesFolder ? "'bad\xff'" : "'bad\xff.jpg'";

        // An unknown option is a usage error, answered before any file is touched.
        TResult r = RunIn(Dir.Path(), name + " --json-x " + dashed.substr(1));
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "quillet-cli " + name + ": unbekannte Option --json-x\n'quillet-cli " +
                             name + " --help' zeigt die Hilfe.\n");

        // A name with a leading dash is an option until "--" ends them.
        r = RunIn(Dir.Path(), With(command, dashed));
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("quillet-cli " + name + ": unbekannte Option " + dashed + "\n", 0),
                  0u)
            << r.Err;
        r = RunIn(Dir.Path(), With(command, "-- " + dashed));
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");

        // A name that is no UTF-8 reaches the file.
        r = RunIn(Dir.Path(), With(command, odd));
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");

        // Failures leave stdout empty and name the file with the reason.
        const std::string missing = command.TakesFolder ? "fehlt" : "fehlt.jpg";
        r = RunIn(Dir.Path(), With(command, missing));
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find(missing), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("nicht gefunden"), std::string::npos) << r.Err;

        // A folder where a file belongs, or a file where a folder belongs.
        r = RunIn(Dir.Path(), With(command, command.TakesFolder ? "bild.jpg" : "ordner.jpg"));
        EXPECT_EQ(r.Out, "");
        if (command.TakesFolder || name == "report") {
            EXPECT_EQ(r.Status, 2);
            EXPECT_EQ(r.Err.rfind("quillet-cli " + name + ": ", 0), 0u) << r.Err;
        } else {
            EXPECT_EQ(r.Status, 1);
            EXPECT_EQ(r.Err.rfind("ordner.jpg", 0), 0u) << r.Err;
        }
    }
}

TEST_F(CliArguments, AFileWithoutReadPermissionFailsAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file whatever its permissions";
    ASSERT_EQ(::chmod((Dir.Path() / "bild.jpg").c_str(), 0), 0);
    ASSERT_EQ(::chmod((Dir.Path() / "-ordner").c_str(), 0), 0);
    for (const TCommand& command : Commands) {
        SCOPED_TRACE(command.Name);
        const TResult r =
            RunIn(Dir.Path(), With(command, command.TakesFolder ? "-- -ordner" : "bild.jpg"));
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("Keine Berechtigung"), std::string::npos) << r.Err;
    }
    ::chmod((Dir.Path() / "-ordner").c_str(), 0755);
}

TEST_F(CliArguments, HelpComesFromOneTable) {
    const TResult program = RunIn(Dir.Path(), "--help");
    EXPECT_EQ(program.Status, 0);
    EXPECT_NE(program.Out.find("--version"), std::string::npos);
    for (const TCommand& command : Commands) {
        SCOPED_TRACE(command.Name);
        const std::string name = command.Name;
        EXPECT_NE(program.Out.find("\n  " + name + " "), std::string::npos);
        const TResult help = RunIn(Dir.Path(), name + " --help");
        EXPECT_EQ(help.Status, 0);
        EXPECT_EQ(help.Out.rfind("Aufruf: quillet-cli " + name + " ", 0), 0u) << help.Out;
        EXPECT_EQ(RunIn(Dir.Path(), "help " + name).Out, help.Out);
        EXPECT_EQ(RunIn(Dir.Path(), name + " -h").Out, help.Out);
        // Help wins over a missing operand, and a value is never taken for it.
        EXPECT_EQ(RunIn(Dir.Path(), name + " --help --bogus").Status, 2);
    }
    const TResult unknown = RunIn(Dir.Path(), "help gibtsnicht");
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_EQ(unknown.Err.rfind("quillet-cli: unbekannter Befehl 'gibtsnicht'\n", 0), 0u);
}

// True when text holds word followed by anything but a letter or a digit.
bool HoldsWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if (at + word.size() == text.size() || !std::isalnum(uint8_t(text[at + word.size()])))
            return true;
    return false;
}

TEST_F(CliArguments, HelpAndFormatsNameEveryPictureKind) {
    const std::string list = RunIn(Dir.Path(), "list --help").Out;
    const std::string formats = RunIn(Dir.Path(), "convert --formats").Out;
    const std::string readable = formats.substr(0, formats.find("Schreiben:"));
    for (const Quillet::TPictureKind& kind : Quillet::PictureKinds()) {
        for (const std::string_view suffix : kind.Suffixes) {
            SCOPED_TRACE(std::string(suffix));
            EXPECT_TRUE(HoldsWord(list, std::string(suffix))) << list;
            EXPECT_TRUE(HoldsWord(readable, "\n  " + std::string(suffix.substr(1)))) << readable;
        }
    }
}

TEST_F(CliArguments, OptionValuesAreTakenAsTheyStand) {
    // A value that looks like an option, and the --name=value form.
    TResult r = RunIn(Dir.Path(), "rotate --turns -1 bild.jpg");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "8\n");
    r = RunIn(Dir.Path(), "rotate --turns=2 bild.jpg");
    EXPECT_EQ(r.Out, "6\n");
    r = RunIn(Dir.Path(), "rotate bild.jpg -1");
    EXPECT_EQ(r.Out, "1\n");
    r = RunIn(Dir.Path(), "comment --set --bogus bild.jpg");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(RunIn(Dir.Path(), "comment bild.jpg").Out, "--bogus\n");
    r = RunIn(Dir.Path(), "list --json=1 .");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.rfind("quillet-cli list: --json nimmt keinen Wert\n", 0), 0u) << r.Err;
    r = RunIn(Dir.Path(), "settime --shift");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.rfind("quillet-cli settime: --shift braucht BETRAG\n", 0), 0u) << r.Err;
    r = RunIn(Dir.Path(), "rotate --turns x bild.jpg");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.rfind("quillet-cli rotate: N muss eine ganze Zahl sein, nicht 'x'\n", 0), 0u)
        << r.Err;
}

TEST_F(CliArguments, ADryRunRefusesWhatTheRealRunRefuses) {
    const auto before = FolderNames(Dir.Path() / "-ordner");
    for (const char* dryRun : {" --dry-run", ""}) {
        SCOPED_TRACE(dryRun);
        const TResult r =
            RunIn(Dir.Path(), std::string("rename --pattern 'a/b 01'") + dryRun + " -- -ordner");
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("quillet-cli rename: 'a/b 01.jpg' ist kein Dateiname", 0), 0u)
            << r.Err;
        EXPECT_EQ(FolderNames(Dir.Path() / "-ordner"), before);
    }
    const TResult r = RunIn(Dir.Path(), "rename --pattern 'Bild' -- -ordner");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.rfind("quillet-cli rename: das MUSTER enthält keine Zahl: 'Bild'\n", 0), 0u)
        << r.Err;
}

TEST_F(CliArguments, OutputKeepsOneValueALineAndNamesRecoverable) {
    // A comment with a line break and a tab stays on its line, escaped.
    ASSERT_EQ(
        RunIn(Dir.Path(), "comment --set \"$(printf 'Zeile 1\\nZeile\\t2 \\\\ Ende')\" bild.jpg")
            .Status,
        0);
    EXPECT_EQ(RunIn(Dir.Path(), "comment bild.jpg").Out, "Zeile 1\\nZeile\\t2 \\\\ Ende\n");
    const TResult get = RunIn(Dir.Path(), "get bild.jpg");
    EXPECT_NE(get.Out.find("\n  Comments: Zeile 1\\r\\nZeile\\t2 \\\\ Ende\n"), std::string::npos)
        << get.Out;

    // A name that is no UTF-8 is kept as its bytes in the text and escaped in JSON.
    fs::create_directory(Dir.Path() / "namen");
    WriteJPEG(Dir.Path() / "namen" / "bad\xff\xfe.jpg");
    WriteJPEG(Dir.Path() / "namen" / "gut ä\n.jpg");
    TResult list = RunIn(Dir.Path(), "list --sort name namen");
    EXPECT_EQ(list.Status, 0);
    EXPECT_EQ(list.Out.find("bad\xff\xfe.jpg\t"), 0u) << list.Out;
    EXPECT_NE(list.Out.find("\ngut ä\\n.jpg\t"), std::string::npos) << list.Out;
    list = RunIn(Dir.Path(), "list --sort name --json namen");
    EXPECT_NE(list.Out.find("{\"name\": \"bad\\udcff\\udcfe.jpg\""), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("{\"name\": \"gut ä\\n.jpg\""), std::string::npos) << list.Out;

    // check gives the reason's code before its words.
    fs::create_directory(Dir.Path() / "zweifel");
    WriteJPEG(Dir.Path() / "zweifel" / "ohne.jpg");
    ::utimes((Dir.Path() / "zweifel" / "ohne.jpg").c_str(), nullptr);
    const TResult check = RunIn(Dir.Path(), "check zweifel");
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.Out.rfind("ohne.jpg\tnoCaptureTime\t", 0), 0u) << check.Out;
}

TEST_F(CliArguments, AFileThatFailsPrintsNothingOnStdout) {
    WriteFileBytes(Dir.Path() / "bild.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    WriteFileBytes(Dir.Path() / "kaputt.jpg", {'h', 'a', 'l', 'l', 'o'});
    for (const char* args : {"segments bild.png", "segments ordner.jpg", "tags fehlt.jpg",
                             "get fehlt.jpg", "segments kaputt.jpg"}) {
        SCOPED_TRACE(args);
        const TResult r = RunIn(Dir.Path(), args);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out, "");
    }
    // The engine's errors in the command line's words.
    EXPECT_EQ(RunIn(Dir.Path(), "segments kaputt.jpg").Err,
              "kaputt.jpg: Die Datei ist kein gültiges JPEG-Bild\n");
}

} // namespace
