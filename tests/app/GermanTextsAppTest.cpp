// The window speaks German only: Qt's own menus, the reasons of failed system calls and the
// errors of the EXIF engine and the PCX codec, each message in one language.

#include "AppTestSupport.h"
#include "app/UKommentar.h"
#include "exif/Exif.h"
#include "formats/PCXConsts.h"
#include "formats/PCXFile.h"
#include "platform/Exception.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cerrno>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// The texts of a menu's entries without their shortcut marks and key hints.
QStringList EntryTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) texts << action->text().remove('&').section('\t', 0, 0);
    return texts;
}

TEST(GermanTexts, ContextMenuOfTheCommentFieldIsGerman) {
    TTempDir dir;
    MakePicture("-size 8x8 xc:lime", dir / "bild.jpg");
    auto form = OpenWindow(dir, dir.Path().string());
    form->PictureList->SetCurrentRow(0);
    form->ShowPicture(0);
    QStringList texts;
    auto seen = WithNextDialog<TKommentarForm>([&](TKommentarForm& dialog) {
        std::unique_ptr<QMenu> menu(dialog.CommentMemo->createStandardContextMenu());
        texts = EntryTexts(*menu);
        dialog.reject();
    });
    form->Kommentar1->trigger();
    ASSERT_TRUE(*seen);
    EXPECT_EQ(texts, (QStringList{"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                                  "Einfügen", "Löschen", "Alles auswählen"}));
}

TEST(GermanTexts, ErrorBoxesShowSystemReasonsAndEngineErrorsInGerman) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    const struct {
        std::function<void()> Fail;
        const char* Shown;
    } cases[] = {
        {[] { throw EOSError("/media/karte/a.jpg", EACCES); },
         "/media/karte/a.jpg: Keine Berechtigung"},
        {[] { throw EOSError("/media/karte/a.jpg", EPERM); }, "/media/karte/a.jpg: Nicht erlaubt"},
        {[] { throw EOSError("a.jpg", EROFS); }, "a.jpg: Der Datenträger ist schreibgeschützt"},
        {[] { throw EOSError("a.jpg", ENOSPC); },
         "a.jpg: Kein Speicherplatz mehr auf dem Datenträger"},
        {[] { throw EOSError("a.jpg", EDQUOT); },
         "a.jpg: Der zugeteilte Speicherplatz ist aufgebraucht"},
        {[] { throw EOSError("a.jpg", EEXIST); }, "a.jpg: Die Datei existiert bereits"},
        {[] { throw EOSError("a.jpg", ENOENT); }, "a.jpg: Datei oder Ordner nicht gefunden"},
        {[] { throw EOSError("a.jpg", EBUSY); },
         "a.jpg: Die Datei oder der Datenträger ist belegt"},
        {[] { throw EOSError("a.jpg", EIO); }, "a.jpg: Lese- oder Schreibfehler des Datenträgers"},
        {[] { throw EOSError("a.jpg", ENAMETOOLONG); }, "a.jpg: Der Name ist zu lang"},
        {[] { throw EOSError("a.jpg", EXDEV); },
         "a.jpg: Nicht über Datenträgergrenzen hinweg möglich"},
        {[] { throw EOSError("a.jpg", EINVAL); }, "a.jpg: Ungültiger Wert"},
        {[] { throw EOSError("a.jpg", "schreiben", ENOSPC); },
         "a.jpg: schreiben: Kein Speicherplatz mehr auf dem Datenträger"},
        {[] { throw Vexa::Exif::EInvalidJPEGHeader(); }, "Die Datei ist kein gültiges JPEG-Bild"},
        {[] { throw Vexa::Exif::EJPEGSegmentTooLarge(70000); },
         "Ein JPEG-Segment fasst höchstens 65533 Bytes, zu schreiben waren aber 70000"},
        {[] { throw Vexa::Exif::ETagAlreadyExists(0x010F); },
         "Ein Tag mit der ID 271 gibt es in diesem Abschnitt schon"},
        {[] {
             throw Formats::EPCXError(TErrorCode::erPCXWidthTooLarge, Formats::SPCXWidthTooLarge);
         },
         "Das PCX-Bild ist zu breit"},
        {[] {
             throw Formats::EPCXError(TErrorCode::erPCXImageTooLarge, Formats::SPCXImageTooLarge);
         },
         "Das PCX-Bild ist zu groß"},
        // The program's own messages are German already and shown as they are.
        {[] { throw Exception("b.pcx: eigene Meldung"); }, "b.pcx: eigene Meldung"},
    };
    for (const auto& c : cases) {
        auto seen = AnswerNextDialog("OK");
        form->RunGuarded(c.Fail);
        EXPECT_EQ(seen->Title, "Quillet");
        EXPECT_EQ(seen->Text.toStdString(), c.Shown);
    }
}

} // namespace
