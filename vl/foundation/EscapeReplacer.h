#pragma once

#include <QChar>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace vl {

// A text that the old decoders rewrite escape by escape: each step takes the (at most) three characters
// that start at a "%" and replaces every copy of them in the whole text (compared without case, left
// to right, copies not overlapping) by one character or by nothing, exactly as a replace-all of the
// text would. A step costs about the number of copies it replaces, not the length of the text, so a
// decoder that takes one step per escape stays linear where replace-all made it quadratic.
class EscapeReplacer {
public:
    explicit EscapeReplacer(const QString& text);

    qsizetype size() const { return m_alive.total(); }
    // The position of the first "%" at or after `from`; -1 when there is none.
    qsizetype indexOfPercent(qsizetype from) const;
    // The characters at `at`: three, or fewer at the end of the text.
    QString codeAt(qsizetype at) const;
    // Replaces every copy of codeAt(at) by `replacement`, or removes them all when it is empty.
    void replaceAll(qsizetype at, std::optional<QChar> replacement);
    QString toString() const;

private:
    // Counts over node numbers (the characters' first positions), for positions in the text as it is.
    class Counts {
    public:
        explicit Counts(int size) : m_tree(size + 1, 0) {}
        void add(int node, int delta);
        int prefix(int node) const; // nodes 0..node
        int total() const { return m_total; }
        int select(int k) const; // the node with prefix() == k among counted ones; k >= 1

    private:
        std::vector<int> m_tree;
        int m_total = 0;
    };

    // The (at most) three characters from `node` on, and the same folded for comparing without case.
    struct Window {
        char16_t chars[3] = {};
        int length = 0;
    };
    Window window(int node) const;
    static quint64 key(const Window& window, int length);
    void note(int node);
    void remove(int node);
    int nodeAt(qsizetype at) const { return m_alive.select(int(at) + 1); }

    std::vector<char16_t> m_chars;
    std::vector<int> m_next;
    std::vector<int> m_prev;
    std::vector<bool> m_present;
    Counts m_alive;
    Counts m_percent;
    // The "%" nodes by the folded code they started when noted; entries may be stale and are checked.
    QHash<quint64, std::vector<int>> m_byCode;
};

} // namespace vl
