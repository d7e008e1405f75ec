#include "lumora/windows/Application.h"

#include "platform/HugePageHeap.h"

#include <QApplication>
#include <QStringList>

// The mail client. Its command line is "mailto:" and an address, as a desktop's link handler passes it.
int main(int argc, char* argv[]) {
    platform::putHeapOnHugePages();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString commandLine = QApplication::arguments().mid(1).join(u' ');
    return lumora::WinMain(commandLine, lumora::SW_SHOWDEFAULT);
}
