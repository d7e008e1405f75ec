/*
 * Keeps a key-to-icon hash and an insertion-ordered key list in step, checking each new key before
 * either one changes.
 */
#include "platform/ui/ImageList.h"

namespace platform::ui {

void ImageList::add(const QString& key, const QIcon& icon) {
    if (key.isEmpty())
        throw ControlError::invalidKey();
    if (m_icons.contains(key))
        throw ControlError::keyNotUnique();
    m_icons.insert(key, icon);
    m_keys.append(key);
}

void ImageList::clear() {
    m_icons.clear();
    m_keys.clear();
}

} // namespace platform::ui
