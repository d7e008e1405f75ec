#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/RuntimeError.h"

namespace platform::ui {

// The failure a list view, tree view or image list raises when a caller asks for something the
// control cannot do (a key already present, an element that is not there). It carries the number
// and text of the original controls' error so that error traps can log them unchanged.
class ControlError : public platform::RuntimeError {
public:
    static constexpr int kInvalidPropertyValue = 380;
    static constexpr int kIndexOutOfBounds = 35600;
    static constexpr int kElementNotFound = 35601;
    static constexpr int kKeyNotUnique = 35602;
    static constexpr int kInvalidKey = 35603;

    ControlError(int number, const QString& description)
        : platform::RuntimeError(number, description, QStringLiteral("platform::ui")) {}

    static ControlError keyNotUnique() { return {kKeyNotUnique, QStringLiteral("Key is not unique in collection")}; }
    static ControlError invalidKey() { return {kInvalidKey, QStringLiteral("Invalid key")}; }
    static ControlError elementNotFound() { return {kElementNotFound, QStringLiteral("Element not found")}; }
    static ControlError indexOutOfBounds() { return {kIndexOutOfBounds, QStringLiteral("Index out of bounds")}; }
    static ControlError invalidPropertyValue() {
        return {kInvalidPropertyValue, QStringLiteral("Invalid property value")};
    }
};

// Pictures a list view or tree view shows, each under a key (keys compare with case).
// A window owns its image lists; the controls refer to a picture by its key.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

    // Throws ControlError 35602 when the key is already present and 35603 for an empty key, since a
    // picture without a key could never be referred to.
    void add(const QString& key, const QIcon& icon);
    bool contains(const QString& key) const { return m_icons.contains(key); }
    // A null icon when the key is absent.
    QIcon icon(const QString& key) const { return m_icons.value(key); }
    int count() const { return int(m_keys.size()); }
    QStringList keys() const { return m_keys; }
    void clear();

private:
    QHash<QString, QIcon> m_icons;
    QStringList m_keys; // insertion order
};

} // namespace platform::ui
