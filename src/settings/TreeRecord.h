#pragma once

// The saved form of one tree node: six fields joined by "|",
//   parent key | relationship | key | text | image | expanded
// e.g. "|0|/|/|Fixed|1" for the root drive and "/|4|/home/|home|CF|0" for a folder.
//
// A field holding "|", "%" or a byte that is not UTF-8 (the exact form of
// platform/FileNames.h) is written with every "%" as "%25", every "|" as
// "%7C" and every such byte as "%XX" (its value in upper-case hex, 80..FF);
// any other field is written as it stands, so records of UTF-8 names are byte
// for byte what they always were. Reading undoes exactly those sequences
// (upper case, as written) and leaves every other "%" alone: an unescaped
// record reads back unchanged unless a name in it holds the literal text
// "%25", "%7C" or "%80".."%FF", which only an escaped record can contain.

#include <QString>
#include <QStringList>
#include <optional>

struct TreeRecord
{
    QString parentKey;    // empty for a top-level (drive) node
    QString relationship; // "4" below a parent, "0" at the top
    QString key;          // full path with one trailing "/"
    QString text;
    QString image;    // drive type name or "CF"
    QString expanded; // "1" or "0"
};

// The record of a node: a node without a parent gets an empty parent key and
// relationship 0, any other its parent's key and relationship 4.
TreeRecord NodeRecord(bool hasParent, const QString &parentKey, const QString &key,
                      const QString &text, const QString &image, bool expanded);

QString EncodeTreeRecord(const TreeRecord &record);

// The record's fields, decoded, as many as it has (a record edited by hand may
// have fewer than six).
QStringList SplitTreeRecord(const QString &record);

// The six fields, or nothing when the record has fewer; fields beyond the
// sixth are ignored.
std::optional<TreeRecord> DecodeTreeRecord(const QString &record);

QString EscapeRecordField(const QString &field);
QString UnescapeRecordField(const QString &field);
