#pragma once

// Orders ASCII names exactly as the name collator does, without building a
// collation key per name: each character's place comes from a table made with
// the collator itself, and digit runs compare by value (leading zeros aside).
// When made it checks itself against the collator on every one- and
// two-character name and on number cases; a collator that orders ASCII in a
// way the table cannot follow (a contraction such as "ch" in some languages),
// or does not put U+FFFF after every other character, leaves it unusable, and
// callers use the collator's keys instead.

#include <QByteArrayView>
#include <QCollator>

#include <array>
#include <cstdint>

class AsciiCollation
{
public:
    explicit AsciiCollation(const QCollator &collator);
    bool Usable() const { return usable_; }

    // A name given in up to two pieces (a folder and a leaf). A digit run
    // never spans the two pieces: callers split names after a "/".
    struct Text
    {
        QByteArrayView first;
        QByteArrayView second;
    };
    // <0, 0 or >0, as the collator compares the same names.
    int Compare(const Text &a, const Text &b) const;
    int Compare(QByteArrayView a, QByteArrayView b) const;
    // True when everything `a` holds for ordering starts `b` too ("a/" and "a/b/").
    bool IsPrefix(QByteArrayView a, QByteArrayView b) const;

    // Names this order can take: ASCII only, no digit run longer than the
    // collator compares by value in one piece.
    static bool Eligible(QByteArrayView name);

private:
    struct Cursor;
    struct Element;
    bool next(Cursor &c, Element &e) const;
    static int compareElements(const Element &x, const Element &y);
    bool selfCheck(const QCollator &collator) const;

    std::array<std::int16_t, 128> rank_{}; // -1: ignored by the collator
    std::int16_t digitRank_ = 0;
    bool usable_ = false;
};
