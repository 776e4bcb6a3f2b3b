#include "core/Settings.h"
#include "TestSupport.h"
#include "platform/UserFolders.h"

#include <cstdlib>

using namespace Quillet;
using QuilletTest::TTempDir;

TEST(Settings, ReadsKeysOfTheirSectionInAnyCase) {
    TTempDir dir;
    const std::string ini = dir / "quillet.ini";
    const std::string text =
        "\xEF\xBB\xBF; Quillet\r\n[Other]\r\nRoot=wrong\r\n[datenpfad]\r\n  ROOT = rsPersonal \r\n"
        "Path=\"/home/anna/Fotos, Urlaub\"\r\nEmpty=\r\n[Later]\r\nPath=wrong\r\n";
    QuilletTest::WriteFileBytes(ini, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(ReadIniValue(ini, "Datenpfad", "Root"), "rsPersonal");
    EXPECT_EQ(ReadIniValue(ini, "Datenpfad", "Path"), "/home/anna/Fotos, Urlaub");
    EXPECT_EQ(ReadIniValue(ini, "Datenpfad", "Empty"), "");
    EXPECT_EQ(ReadIniValue(ini, "Datenpfad", "Missing"), std::nullopt);
    EXPECT_EQ(ReadIniValue(ini, "Nowhere", "Root"), std::nullopt);
    EXPECT_EQ(ReadIniValue(dir / "missing.ini", "Datenpfad", "Root"), std::nullopt);
}

TEST(Settings, WindowsTextInTheFileIsRead) {
    TTempDir dir;
    const std::string ini = dir / "quillet.ini";
    const std::string text = "[Datenpfad]\nPath=/home/j\xFCrgen/Bilder\n";
    QuilletTest::WriteFileBytes(ini, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(ReadIniValue(ini, "Datenpfad", "Path"), "/home/j\xC3\xBCrgen/Bilder");
}

TEST(Settings, RootNamesStandForFoldersOfThisDesktop) {
    TTempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    const QString h = QString::fromStdString(home.Path().string());
    EXPECT_EQ(RootFolderFor("rsDrives"), "/");
    EXPECT_EQ(RootFolderFor("RSDRIVES"), "/");
    EXPECT_EQ(RootFolderFor("rsDesktop"), h + "/Desktop");
    EXPECT_EQ(RootFolderFor("rsPersonal"), h + "/Documents");
    EXPECT_EQ(RootFolderFor("rsBitBucket"), h + "/.local/share/Trash/files");
    EXPECT_EQ(RootFolderFor("rsCookies"), h);
    EXPECT_EQ(RootFolderFor("/srv/fotos"), "/srv/fotos");
    EXPECT_EQ(RootFolderFor("rsNoSuchName"), "rsNoSuchName");
}

TEST(Settings, TheUsersFileComesBeforeTheOneBesideTheProgram) {
    TTempDir config;
    const std::string program = "/usr/bin/quillet";
    EXPECT_EQ(SettingsFileFor(program, config.Path().string()), "/usr/bin/quillet.ini");
    EXPECT_EQ(SettingsFileFor(program, ""), "/usr/bin/quillet.ini");
    EXPECT_EQ(SettingsFileFor("/opt/quillet/quillet.bin", config.Path().string()),
              "/opt/quillet/quillet.ini");
    // A folder of that name is no settings file.
    std::filesystem::create_directories(config.Path() / "quillet" / "quillet.ini");
    EXPECT_EQ(SettingsFileFor(program, config.Path().string()), "/usr/bin/quillet.ini");
    std::filesystem::remove(config.Path() / "quillet" / "quillet.ini");
    QuilletTest::WriteFileBytes(config.Path() / "quillet" / "quillet.ini", {});
    EXPECT_EQ(SettingsFileFor(program, config.Path().string()), config / "quillet/quillet.ini");
}

TEST(Settings, TheUsersConfigFolderFollowsTheXdgConvention) {
    setenv("HOME", "/home/anna", 1);
    const struct {
        const char* ConfigHome; // nullptr: unset
        const char* Expected;
    } cases[] = {
        {"/srv/anna/config", "/srv/anna/config"},
        {nullptr, "/home/anna/.config"},
        {"", "/home/anna/.config"},
        // The convention ignores a relative path.
        {"config", "/home/anna/.config"},
    };
    for (const auto& c : cases) {
        if (c.ConfigHome)
            setenv("XDG_CONFIG_HOME", c.ConfigHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(UserConfigFolder(), c.Expected) << (c.ConfigHome ? c.ConfigHome : "(unset)");
    }
}
