// Leaks on purpose from a slot that Qt's event loop calls, inside a shown window. The
// leak checker must report it: a suppression that names a whole Qt library instead of
// one of its functions would hide every leak of our handlers, and this program with it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Volatile, so that no optimiser drops the allocation.
char* volatile Dropped = nullptr;

// Kept out of line so that the report names it.
[[gnu::noinline]] void LeakFromTimerSlot() {
    Dropped = new char[400];
    Dropped = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QWidget window;
    window.show();
    QTimer::singleShot(0, &window, [] {
        LeakFromTimerSlot();
        QApplication::quit();
    });
    return QApplication::exec();
}
