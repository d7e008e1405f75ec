#include "platform/MessageBox.h"

#include <utility>

namespace platform {

namespace {

MessageBoxDisplay& display() {
    static MessageBoxDisplay d;
    return d;
}

} // namespace

int messageBox(const QString& prompt, int style, const QString& title, int helpContext) {
    return display() ? display()(prompt, style, title, helpContext) : 0;
}

void setMessageBoxDisplay(MessageBoxDisplay d) {
    display() = std::move(d);
}

} // namespace platform
