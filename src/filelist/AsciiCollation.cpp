/*
 * Builds a rank table for ASCII from a collator, then compares byte names without collation keys.
 * It walks each name as a stream of elements. Characters the collator ignores are skipped. Other
 * characters yield their rank. Each digit run yields one number element, which compares by rank,
 * then by digit count without leading zeros, then digit by digit. The constructor fills the table
 * and leaves usable_ false unless three checks pass: digits hold consecutive ranks of their own,
 * U+FFFF sorts late enough, and selfCheck agrees with the collator.
 */
#include "filelist/AsciiCollation.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {
// Digit runs longer than this may be cut into several numbers by the collator.
constexpr qsizetype kMaxDigitRun = 200;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

struct AsciiCollation::Cursor
{
    const Text &text;
    int piece = 0;
    qsizetype at = 0;
};

struct AsciiCollation::Element
{
    int kind = 0; // 0 end, 1 character, 2 number
    int rank = 0;
    const char *digits = nullptr; // a number's digits without leading zeros
    qsizetype length = 0;
};

AsciiCollation::AsciiCollation(const QCollator &collator)
{
    // Each character's place: sort them with the collator, equal ones share a rank.
    std::vector<int> chars;
    // Character 0 gets no rank of its own and keeps the table's zero; Eligible keeps names holding
    // it out.
    for (int c = 1; c < 128; ++c) {
        // (Compared next to a letter: an empty text never compares equal.)
        const QString s = QStringLiteral("a") + QChar(char16_t(c));
        if (collator.compare(s, QStringLiteral("a")) == 0)
            rank_[std::size_t(c)] = -1; // the collator passes over it
        else
            chars.push_back(c);
    }
    auto text = [](int c) { return QString(QChar(char16_t(c))); };
    // A stable sort keeps code order among equal characters. The loop below raises the rank only
    // where neighbours differ, so any two characters the collator calls equal share one rank.
    std::stable_sort(chars.begin(), chars.end(),
                     [&](int a, int b) { return collator.compare(text(a), text(b)) < 0; });
    std::int16_t r = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i > 0 && collator.compare(text(chars[i - 1]), text(chars[i])) != 0)
            ++r;
        rank_[std::size_t(chars[i])] = r;
    }
    // Digits must stand together, in order, with nothing else among them.
    for (int d = '0'; d <= '9'; ++d)
        if (rank_[std::size_t(d)] != rank_['0'] + (d - '0'))
            return;
    for (int c = 1; c < 128; ++c)
        if (!isDigit(char(c)) && rank_[std::size_t(c)] >= rank_['0'] &&
            rank_[std::size_t(c)] <= rank_['9'])
            return;
    // Every number element carries the rank of '0', so against a character a number compares as
    // '0' would, and against another number by value.
    digitRank_ = rank_['0'];
    // Callers also rely on U+FFFF ordering after every other character.
    for (const char16_t c : {u'~', u'z', u'Z', u'9', u'\u00FF', u'\u00DF', u'\u4E00', u'\uFFFD'}) {
        const QString s{QChar(c)};
        // "a" followed by U+FFFF must sort strictly after "a" followed by each sample character
        // twice, or the table is not used.
        if (collator.compare(QStringLiteral("a") + QChar(0xFFFF), QStringLiteral("a") + s + s) <= 0)
            return;
    }
    // Each early return above leaves usable_ at false.
    usable_ = selfCheck(collator);
}

bool AsciiCollation::Eligible(QByteArrayView name)
{
    // run counts consecutive digits, so a name with 201 digits in a row is refused.
    qsizetype run = 0;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 128 || c == '\0')
            return false;
        run = isDigit(c) ? run + 1 : 0;
        if (run > kMaxDigitRun)
            return false;
    }
    return true;
}

bool AsciiCollation::next(Cursor &c, Element &e) const
{
    for (;;) {
        // The second piece continues the first; the stream ends only at the end of piece 1.
        const QByteArrayView piece = c.piece == 0 ? c.text.first : c.text.second;
        if (c.at >= piece.size()) {
            if (c.piece == 1) {
                e.kind = 0;
                return false;
            }
            c.piece = 1;
            c.at = 0;
            continue;
        }
        const char ch = piece[c.at];
        const auto u = static_cast<unsigned char>(ch);
        // Bytes of 128 and above would get rank 0, but Eligible refuses names that hold them.
        const int r = u < 128 ? rank_[u] : 0;
        if (r < 0) {
            ++c.at;
            continue;
        }
        if (isDigit(ch)) {
            qsizetype end = c.at;
            while (end < piece.size() && isDigit(piece[end]))
                ++end;
            // Leading zeros are dropped, so "007" and "7" give equal elements, and "010" gives
            // digits "10" of length 2.
            qsizetype lead = c.at;
            while (lead < end && piece[lead] == '0')
                ++lead;
            e.kind = 2;
            e.rank = digitRank_;
            e.digits = piece.data() + lead;
            e.length = end - lead;
            c.at = end;
            return true;
        }
        e.kind = 1;
        e.rank = r;
        ++c.at;
        return true;
    }
}

int AsciiCollation::compareElements(const Element &x, const Element &y)
{
    if (x.rank != y.rank)
        return x.rank < y.rank ? -1 : 1;
    // Between numbers, fewer digits means a smaller value ("9" before "10"). Equal lengths compare
    // bytewise, since ASCII digits order by value.
    if (x.kind == 2 && y.kind == 2) {
        if (x.length != y.length)
            return x.length < y.length ? -1 : 1;
        const int c = x.length ? std::memcmp(x.digits, y.digits, std::size_t(x.length)) : 0;
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Characters of equal rank are equal. A character never shares a rank with a number, because
    // the constructor refuses tables where a non-digit ranks among the digits.
    return 0;
}

int AsciiCollation::Compare(const Text &a, const Text &b) const
{
    Cursor ca{a}, cb{b};
    Element x, y;
    for (;;) {
        const bool hx = next(ca, x);
        const bool hy = next(cb, y);
        if (!hx || !hy)
            return hx == hy ? 0 : hx ? 1 : -1;
        if (const int c = compareElements(x, y))
            return c;
    }
}

int AsciiCollation::Compare(QByteArrayView a, QByteArrayView b) const
{
    // Equal leading bytes order alike on both sides: start where they part, or
    // at the start of the number they part in.
    const qsizetype n = std::min(a.size(), b.size());
    // Backing up over shared digits keeps numbers whole. For "a19" against "a100" the names part
    // at 2 and start at 1, so 19 compares with 100 and gives -1. Starting at 2 would compare "9"
    // with "00" (empty after zeros) and give +1.
    qsizetype i = std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin();
    while (i > 0 && isDigit(a[i - 1]))
        --i;
    return Compare(Text{a.sliced(i), {}}, Text{b.sliced(i), {}});
}

bool AsciiCollation::IsPrefix(QByteArrayView a, QByteArrayView b) const
{
    const Text ta{a, {}}, tb{b, {}};
    Cursor ca{ta}, cb{tb};
    Element x, y;
    for (;;) {
        // a ran out with every element matched in b, as "a/" against "a/b/".
        if (!next(ca, x))
            return true;
        if (!next(cb, y) || compareElements(x, y) != 0)
            return false;
    }
}

bool AsciiCollation::selfCheck(const QCollator &collator) const
{
    // Every name of one or two printable characters, some with characters the
    // collator ignores, and numbers: leading zeros, lengths, runs next to text.
    QList<QByteArray> names;
    // All 95 printable characters, alone and in every ordered pair, then the listed cases.
    for (int a = 32; a < 127; ++a) {
        names.append(QByteArray(1, char(a)));
        for (int b = 32; b < 127; ++b)
            names.append(QByteArray(1, char(a)) + char(b));
    }
    for (const char *s : {"\t",
                          "\x01",
                          "a\x01"
                          "b",
                          "ab\x7f",
                          "0",
                          "00",
                          "000",
                          "01",
                          "1",
                          "007",
                          "7",
                          "9",
                          "10",
                          "010",
                          "99",
                          "100",
                          "a0",
                          "a00",
                          "a01",
                          "a1",
                          "a1b",
                          "a01b",
                          "a001b",
                          "a2",
                          "a10",
                          "a10b",
                          "a9z",
                          "1.5",
                          "1.10",
                          "1.05",
                          "x09y",
                          "x9y",
                          "x10y",
                          "0a",
                          "file2.txt",
                          "file10.txt",
                          "File1.txt",
                          "12345678901234567890123456789",
                          "12345678901234567890123456790",
                          "123456789012345678901234567890",
                          "a/b.txt",
                          "a/b/c.txt",
                          "a/c.txt",
                          "a-b",
                          "a_b",
                          "a b",
                          "a.b",
                          "dir1/x",
                          "dir10/x",
                          "dir1/",
                          "d01/x",
                          "d1/y"})
        names.append(QByteArray(s));

    std::vector<QString> texts;
    texts.reserve(std::size_t(names.size()));
    for (const QByteArray &n : names)
        texts.push_back(QString::fromLatin1(n));
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The names are sorted by the collator. Each adjacent pair must then get the same sign from
    // Compare as from the collator, or the table is not used.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return collator.compare(texts[x], texts[y]) < 0;
    });
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::size_t x = order[i - 1], y = order[i];
        if (sign(collator.compare(texts[x], texts[y])) !=
            sign(Compare(names[qsizetype(x)], names[qsizetype(y)])))
            return false;
    }
    return true;
}
