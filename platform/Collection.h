#pragma once

#include "platform/RuntimeError.h"

#include <QHash>
#include <QString>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Names one element of a Collection: a 1-based index or a key.
class CollectionRef {
public:
    CollectionRef(int index) : m_ref(index) {}
    CollectionRef(QString key) : m_ref(std::move(key)) {}
    CollectionRef(const char* key) : m_ref(QString::fromUtf8(key)) {}

    bool isIndex() const { return std::holds_alternative<int>(m_ref); }
    int index() const { return std::get<int>(m_ref); }
    const QString& key() const { return std::get<QString>(m_ref); }

private:
    std::variant<int, QString> m_ref;
};

// Where add() puts a new element: at the end (the default), before or after an existing one.
struct Before {
    CollectionRef ref;
};
struct After {
    CollectionRef ref;
};

// The forms run time's keyed collection. Elements keep insertion order and are numbered from 1; an
// element may carry a key, and keys are compared without regard to case (Unicode case folding).
// An empty key means "no key". Errors are RuntimeErrors, as the run time raised them:
//   - adding a key already present: 457, and the collection stays as it was;
//   - an index outside 1..count(): 9 "Subscript out of range";
//   - a key not present: 5 "Invalid procedure call or argument".
//
// "No collection" is not the same as an empty one: callers that must tell the two apart hold a
// std::optional<Collection<T>> (or a pointer), where std::nullopt is "no collection".
//
// Iteration (begin/end) runs over the items in order. Appending keeps key look-up constant time;
// inserting or removing in the middle re-numbers the keys on the next look-up.
template <typename T> class Collection {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    void add(T item, const QString& key = QString()) { insertAt(count(), std::move(item), key); }
    void add(T item, const QString& key, const Before& before) { insertAt(position(before.ref), std::move(item), key); }
    void add(T item, const QString& key, const After& after) {
        insertAt(position(after.ref) + 1, std::move(item), key);
    }

    T& item(int index) { return m_items[position(index)]; }
    const T& item(int index) const { return m_items[position(index)]; }
    T& item(const QString& key) { return m_items[position(key)]; }
    const T& item(const QString& key) const { return m_items[position(key)]; }
    T& operator[](const CollectionRef& ref) { return m_items[position(ref)]; }
    const T& operator[](const CollectionRef& ref) const { return m_items[position(ref)]; }

    bool contains(const QString& key) const { return !key.isEmpty() && find(key) >= 0; }

    void remove(const CollectionRef& ref) {
        const int at = position(ref);
        const bool last = at == count() - 1;
        if (!m_keys[at].isEmpty()) {
            m_index.remove(m_keys[at]);
        }
        m_items.erase(m_items.begin() + at);
        m_keys.erase(m_keys.begin() + at);
        if (!last)
            m_indexStale = true;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // 0-based position of an existing element; throws the run time's error when there is none.
    int position(const CollectionRef& ref) const {
        if (ref.isIndex()) {
            if (ref.index() < 1 || ref.index() > count())
                throw RuntimeError::subscriptOutOfRange();
            return ref.index() - 1;
        }
        const int at = ref.key().isEmpty() ? -1 : find(ref.key());
        if (at < 0)
            throw RuntimeError::invalidProcedureCall();
        return at;
    }

    int find(const QString& key) const {
        if (m_indexStale) {
            m_index.clear();
            for (int i = 0; i < count(); ++i) {
                if (!m_keys[i].isEmpty())
                    m_index.insert(m_keys[i], i);
            }
            m_indexStale = false;
        }
        return m_index.value(key.toCaseFolded(), -1);
    }

    void insertAt(int at, T&& item, const QString& key) {
        QString folded = key.toCaseFolded();
        if (!folded.isEmpty() && find(folded) >= 0)
            throw RuntimeError::duplicateKey();
        m_items.insert(m_items.begin() + at, std::move(item));
        m_keys.insert(m_keys.begin() + at, folded);
        if (at != count() - 1)
            m_indexStale = true;
        else if (!folded.isEmpty())
            m_index.insert(folded, at);
    }

    std::vector<T> m_items;
    std::vector<QString> m_keys;         // case-folded; empty for an element without a key
    mutable QHash<QString, int> m_index; // folded key -> 0-based position
    mutable bool m_indexStale = false;
};

} // namespace platform
