#pragma once

#include "lumora/engine/MessageSink.h"
#include "platform/Random.h"
#include "tests/support/OrvelTest.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTimer>

// A test with its own per-user root whose engine boxes are recorded instead of shown.
class EngineStoreTest : public orvel::test::OrvelTest, public lumora::MessageSink {
protected:
    struct Box {
        QString title, text;
        lumora::MessageIcon icon;
    };

    void SetUp() override {
        OrvelTest::SetUp();
        m_old = lumora::setMessageSink(this);
    }
    void TearDown() override {
        lumora::setMessageSink(m_old);
        OrvelTest::TearDown();
    }
    int show(const QString& title, const QString& text, lumora::MessageIcon icon, int) override {
        boxes.append({title, text, icon});
        if (boxesRunTheLoop) {
            // As a real box does while it is read: the event loop serves sockets, timers and deferred deletes.
            QEventLoop loop;
            QTimer::singleShot(boxLoopMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return 1;
    }

    // True when exactly the out-of-date-or-corrupt box for `file` was shown since the last call.
    bool takeCorruptBox(const QString& file) {
        const bool ok = boxes.size() == 1 && boxes[0].title == "Lumora Email" &&
                        boxes[0].text == "This file appears to be out of date or corrupt:\n\n    " + file &&
                        boxes[0].icon == lumora::MessageIcon::Warning;
        boxes.clear();
        return ok;
    }
    bool takeCouldntSaveBox(const QString& path) {
        const bool ok = boxes.size() == 1 && boxes[0].title == "Couldn't save" && boxes[0].text == path &&
                        boxes[0].icon == lumora::MessageIcon::Warning;
        boxes.clear();
        return ok;
    }

public:
    // Runs a Python program with the struct module; each emit(b) in it hands back one byte image.
    static QList<QByteArray> pythonImages(const QString& program) {
        QProcess p;
        p.start("python3", {"-c", "import struct, sys\n"
                                  "def emit(b):\n"
                                  "    sys.stdout.buffer.write(struct.pack('<i', len(b)) + bytes(b))\n" +
                                      program});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        QList<QByteArray> images;
        for (qsizetype pos = 0; pos + 4 <= out.size();) {
            const auto* b = reinterpret_cast<const unsigned char*>(out.constData() + pos);
            const qsizetype n = b[0] | b[1] << 8 | b[2] << 16 | qsizetype(b[3]) << 24;
            images.append(out.mid(pos + 4, n));
            pos += 4 + n;
        }
        return images;
    }
    static QByteArray pythonBytes(const QString& program) {
        const QList<QByteArray> images = pythonImages(program);
        return images.isEmpty() ? QByteArray() : images.first();
    }

    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Seeds the program's random numbers so that the next exit compacts folder `folder` of `folderCount`: one
    // exit in three compacts, the folder drawn next.
    static void makeTheNextExitCompact(int folderCount, int folder) {
        for (quint32 seed = 1;; ++seed) {
            platform::Random draw(seed);
            if (draw.next() % 3 == 0 && draw.next() % folderCount == folder) {
                platform::programRandom().seed(seed);
                return;
            }
        }
    }

protected:
    QList<Box> boxes;
    bool boxesRunTheLoop = false; // each box runs a nested event loop before it is answered
    int boxLoopMs = 300;          // for this long

private:
    lumora::MessageSink* m_old = nullptr;
};
