#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Message boxes that the code under test shows, recorded for the length of one test; afterwards a box
// fails the test again, as the core test main has it.
class RecordedBoxes {
public:
    struct Box {
        QString prompt;
        int style;
        QString title;
    };

    RecordedBoxes() {
        platform::setMessageBoxDisplay([this](const QString& prompt, int style, const QString& title, int) {
            boxes.push_back({prompt, style, title});
            return int(platform::vbOK);
        });
    }
    ~RecordedBoxes() {
        platform::setMessageBoxDisplay([](const QString& prompt, int, const QString& title, int) {
            ADD_FAILURE() << "message box \"" << title.toStdString() << "\" shown: " << prompt.toStdString();
            return 0;
        });
    }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<Box> boxes;
};
