// Quillet: puts a folder of photos in order.

#include "Texts.h"
#include "UQuillet.h"
#include "formats/PCXPlugin.h"
#include "platform/FormatSettings.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QuilletRegisterImageFormats();
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(Quillet::Texts::SApplicationTitle));
    Quillet::FormatSettings().DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
    Quillet::TForm1 form;
    Quillet::Form1 = &form;
    form.show();
    return QApplication::exec();
}
