/*
 * Keeps the text as a doubly linked list of nodes numbered by their first positions, so removing a
 * character moves no other. Two Fenwick trees, one counting the remaining nodes and one the "%"
 * nodes, translate between node numbers and current positions in logarithmic time. An index from
 * folded code to "%" nodes gives replaceAll its candidates; entries are only added as the text
 * changes, so each is checked against the present text before use. Node numbers always rise along
 * the text, which the sorting and overlap tests rely on.
 */
#include "vl/foundation/EscapeReplacer.h"

#include <algorithm>
#include <array>

namespace vl {

// Fenwick update: slot node + 1 and the slots that cover it change, each step adding the lowest
// set bit. In a text of 8, node 4 touches slots 5, 6 and 8.
void EscapeReplacer::Counts::add(int node, int delta) {
    m_total += delta;
    for (int i = node + 1; i < int(m_tree.size()); i += i & -i)
        m_tree[i] += delta;
}

// Walks the other way, dropping the lowest set bit: for node 4 it sums slots 5 and 4, which
// together cover nodes 0 to 4.
int EscapeReplacer::Counts::prefix(int node) const {
    int sum = 0;
    for (int i = node + 1; i > 0; i -= i & -i)
        sum += m_tree[i];
    return sum;
}

// Finds the k-th counted node by descending through powers of two, skipping a block while it holds
// fewer than k. With counts 1,0,1,1,0 and k = 2: the block of 4 holds 3 and is not skipped, the
// block of 2 holds 1 and is, leaving k = 1; slot 3 holds 1 and stays, so the result is node 2. `k`
// must not exceed total(), or the result is no node.
int EscapeReplacer::Counts::select(int k) const {
    int position = 0;
    int step = 1;
    while (step * 2 < int(m_tree.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = position + step;
        if (next < int(m_tree.size()) && m_tree[next] < k) {
            position = next;
            k -= m_tree[next];
        }
    }
    return position; // the tree is 1-based: position + 1 there is node `position`
}

EscapeReplacer::EscapeReplacer(const QString& text)
    : m_chars(text.size()), m_next(text.size()), m_prev(text.size()), m_present(text.size(), true),
      m_alive(int(text.size())), m_percent(int(text.size())) {
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        m_chars[i] = text[i].unicode();
        m_next[i] = i + 1 < n ? i + 1 : -1;
        m_prev[i] = i - 1;
        m_alive.add(i, 1);
        if (m_chars[i] == u'%')
            m_percent.add(i, 1);
    }
    // A second pass, because note() looks two characters ahead and needs their links and
    // characters filled in.
    for (int i = 0; i < n; ++i)
        note(i);
}

EscapeReplacer::Window EscapeReplacer::window(int node) const {
    Window w;
    for (; w.length < 3 && node >= 0; node = m_next[node])
        w.chars[w.length++] = m_chars[node];
    return w;
}

// Packs the length and three folded characters of 16 bits into one number, so "%4A" and "%4a"
// share a key. The length keeps a short code apart from a longer one that ends in null characters.
quint64 EscapeReplacer::key(const Window& window, int length) {
    char16_t folded[3] = {};
    bool surrogates = false;
    for (int i = 0; i < length; ++i) {
        surrogates = surrogates || QChar::isSurrogate(window.chars[i]);
        folded[i] = QChar::toCaseFolded(window.chars[i]);
    }
    if (surrogates) {
        // A pair folds as the one character it makes, as a comparison of texts without case does.
        const QString text = QString(reinterpret_cast<const QChar*>(window.chars), length).toCaseFolded();
        for (int i = 0; i < length; ++i)
            folded[i] = text[i].unicode();
    }
    return quint64(length) << 48 | quint64(folded[0]) << 32 | quint64(folded[1]) << 16 | quint64(folded[2]);
}

// Only adds: an entry under the node's former code stays behind, and replaceAll sorts it out.
void EscapeReplacer::note(int node) {
    if (m_present[node] && m_chars[node] == u'%') {
        const Window w = window(node);
        m_byCode[key(w, w.length)].push_back(node);
    }
}

// The node's character must still be the one that was counted, or the "%" count would go wrong.
// Only the neighbours are relinked; the node keeps its number, so the trees need no rebuilding.
void EscapeReplacer::remove(int node) {
    m_present[node] = false;
    m_alive.add(node, -1);
    if (m_chars[node] == u'%')
        m_percent.add(node, -1);
    if (m_prev[node] >= 0)
        m_next[m_prev[node]] = m_next[node];
    if (m_next[node] >= 0)
        m_prev[m_next[node]] = m_prev[node];
}

// Counts the "%" nodes before the start and selects the next one. In "a%b%" from 2, one lies
// before, the second is node 3, and its position is the count of remaining nodes up to it less
// one, 3.
qsizetype EscapeReplacer::indexOfPercent(qsizetype from) const {
    if (from < 0 || from >= size())
        return -1;
    const int start = nodeAt(from);
    const int before = start > 0 ? m_percent.prefix(start - 1) : 0;
    if (before == m_percent.total())
        return -1;
    return m_alive.prefix(m_percent.select(before + 1)) - 1;
}

// `at` must lie within the text; there is no check here.
QString EscapeReplacer::codeAt(qsizetype at) const {
    const Window w = window(nodeAt(at));
    return QString(reinterpret_cast<const QChar*>(w.chars), w.length);
}

void EscapeReplacer::replaceAll(qsizetype at, std::optional<QChar> replacement) {
    const Window first = window(nodeAt(at));
    const int length = first.length;
    const quint64 code = key(first, length);

    // The copies as the text is now, all found before any is replaced.
    std::vector<int> candidates;
    if (length == 3) {
        // Taking the list out loses nothing: live entries are copies replaced below, and any "%"
        // that remains or changes code is noted again at the end.
        candidates = m_byCode.take(code);
        std::sort(candidates.begin(), candidates.end());
        // A "%" noted more than once under one code would otherwise appear twice.
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    } else {
        // Only at the very end of the text; a copy may then also begin a longer code anywhere.
        for (int k = 1; k <= m_percent.total(); ++k)
            candidates.push_back(m_percent.select(k));
    }
    std::vector<std::array<int, 3>> copies; // the first `length` nodes of each copy
    int covered = -1;
    for (const int node : candidates) {
        // `covered` is the last node of the copy before, so a candidate inside that copy is passed
        // over, as a replace-all from left to right would do.
        if (node <= covered || !m_present[node] || m_chars[node] != u'%')
            continue;
        // Drops stale entries; for a short code only the first `length` characters are compared.
        const Window found = window(node);
        if (found.length < length || key(found, length) != code)
            continue;
        std::array<int, 3> span{};
        for (int i = 0, n = node; i < length; ++i, n = m_next[n])
            span[i] = n;
        covered = span[length - 1];
        copies.push_back(span);
    }

    for (const std::array<int, 3>& span : copies) {
        int i = 0;
        if (replacement) {
            // The first node is reused for the new character and so keeps its place in the order.
            // The "%" count is taken down and put up separately because the replacement may itself
            // be a "%".
            const int first = span[0];
            if (m_chars[first] == u'%')
                m_percent.add(first, -1);
            m_chars[first] = replacement->unicode();
            if (m_chars[first] == u'%')
                m_percent.add(first, 1);
            ++i;
        }
        for (; i < length; ++i)
            remove(span[i]);
    }

    // A "%" whose three characters changed is noted under its new code: the replacement itself and the
    // two characters before each copy.
    for (const std::array<int, 3>& span : copies) {
        // The first node may be gone by now, but its number still tells how many remaining nodes
        // precede it. Two of them are noted again because a code reaches two characters past its
        // "%". This runs after all edits so that the codes are those of the final text.
        const int first = span[0];
        note(first);
        const int before = first > 0 ? m_alive.prefix(first - 1) : 0;
        for (int k = before; k > 0 && k > before - 2; --k)
            note(m_alive.select(k));
    }
}

QString EscapeReplacer::toString() const {
    QString out;
    out.reserve(size());
    // nodeAt(0) needs at least one remaining node.
    if (size() == 0)
        return out;
    for (int node = nodeAt(0); node >= 0; node = m_next[node])
        out += QChar(m_chars[node]);
    return out;
}

} // namespace vl
