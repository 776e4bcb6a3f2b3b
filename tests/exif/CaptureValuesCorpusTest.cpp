// Every JPEG of the corpus of real photos, damaged ones and the saved crash inputs too: the
// quick read of capture time and orientation gives exactly what a full load gives, and
// gives up only where the load fails.

#include "LoadedCaptureValues.h"
#include "TestSupport.h"

using namespace QuilletTest;

TEST(CaptureValuesCorpus, QuickReadGivesWhatTheLoadGives) {
    QUILLET_REQUIRE_CORPUS();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "jpeg")) {
        ExpectQuickReadAsLoad(entry.path().string(), entry.path().filename().string());
        ++files;
    }
    for (const auto& entry :
         fs::directory_iterator(fs::path(QUILLET_SOURCE_DIR) / "tests/regress/exifdata"))
        ExpectQuickReadAsLoad(entry.path().string(), entry.path().filename().string());
    EXPECT_GT(files, 100);
}
