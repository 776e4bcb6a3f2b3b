#include "AppTestSupport.h"

using namespace Quillet;
using namespace QuilletTest;

// The window over a folder of real photos: every one is listed, each shows.
TEST(PictureListCorpus, EveryPhotoIsListedAndShown) {
    QUILLET_REQUIRE_CORPUS();
    const fs::path photos = CorpusDir() / "jpeg";
    TTempDir settings;
    TForm1 form(QString::fromStdString(SettingsFor(settings, photos.string(), photos.string())));
    form.show();
    WaitForScan(form);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(photos))
        files += entry.is_regular_file() ? 1 : 0;
    ASSERT_EQ(form.PictureList->Count(), files);
    int shown = 0;
    for (int i = 0; i < form.PictureList->Count(); ++i) {
        form.ShowPicture(i);
        EXPECT_EQ(form.StatusPanelText(0),
                  form.PictureList->model()->index(i, 0).data().toString());
        WaitForPreview(form);
        EXPECT_FALSE(form.Image1->Picture().isNull());
        shown += form.Image1->Picture().size() != QSize(800, 600) ? 1 : 0;
    }
    EXPECT_GT(shown, files * 9 / 10);
}
