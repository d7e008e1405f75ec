// The yardstick of the programs' start-up benchmark (bench/startup.py): a bare QMainWindow, shown, with
// nothing else linked or loaded, marking its start as the programs do.
#include "platform/StartUpMarker.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, &platform::writeStartUpMarker);
    return app.exec();
}
