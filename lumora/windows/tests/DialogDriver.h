#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lumora::test {

// Acts on the next modal dialog of type T once it runs (dialogs opened with exec() block the test until they
// end): the timer looks every 10 ms and acts once.
template <class T> class WhenModal : public QObject {
public:
    explicit WhenModal(std::function<void(T*)> act) {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, act] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            ++seen;
            act(dialog);
        });
        timer->start();
    }
    int seen = 0;
};

} // namespace lumora::test
