/*
 * Builds, escapes and parses the "|"-separated text form of one tree node. NodeRecord fills the
 * six fields, and EncodeTreeRecord escapes each field with EscapeRecordField and joins them.
 * SplitTreeRecord and DecodeTreeRecord split on "|" first and then undo the escapes of each field
 * with UnescapeRecordField, so an escaped "|" stays inside its field.
 */
#include "settings/TreeRecord.h"

#include "platform/FileNames.h"

TreeRecord NodeRecord(bool hasParent, const QString &parentKey, const QString &key,
                      const QString &text, const QString &image, bool expanded)
{
    // A top-level node gets an empty parent key even when a parentKey is passed.
    return TreeRecord{hasParent ? parentKey : QString(),
                      hasParent ? QStringLiteral("4") : QStringLiteral("0"),
                      key,
                      text,
                      image,
                      expanded ? QStringLiteral("1") : QStringLiteral("0")};
}

namespace {
// A byte of a name that is not UTF-8 (platform/FileNames.h): U+DC80..U+DCFF.
bool isForeignByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1; // lower case is not what is written
}
} // namespace

QString EscapeRecordField(const QString &field)
{
    // The store holds text: a name's byte that is not UTF-8 cannot go there
    // as it is, so it goes as %XX, like "|" and "%".
    if (!field.contains(QLatin1Char('|')) && !field.contains(QLatin1Char('%')) &&
        !platform::HasForeignBytes(field))
        return field;
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(field.size() + 8);
    const qsizetype n = field.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = field.at(i);
        // A valid surrogate pair is copied whole, so neither half is taken for a foreign byte; a
        // lone surrogate in U+DC80..U+DCFF still is.
        if (c.isHighSurrogate() && i + 1 < n && field.at(i + 1).isLowSurrogate()) {
            out += c;
            out += field.at(++i);
        } else if (c == QLatin1Char('%')) {
            out += QLatin1String("%25");
        } else if (c == QLatin1Char('|')) {
            out += QLatin1String("%7C");
        } else if (isForeignByte(c)) {
            // U+DC80..U+DCFF maps to byte 0x80..0xFF: U+DCE9 gives 0xE9, written "%E9".
            const unsigned byte = c.unicode() - 0xDC00;
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 15]);
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeRecordField(const QString &field)
{
    if (!field.contains(QLatin1Char('%')))
        return field;
    QString out;
    out.reserve(field.size());
    bool bytes = false;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Two characters must follow the "%": a "%" among the last two characters of the field is
        // copied as it is.
        if (field.at(i) == QLatin1Char('%') && i + 2 < field.size()) {
            const int hi = hexDigit(field.at(i + 1));
            const int lo = hexDigit(field.at(i + 2));
            // Any character that is not an upper-case hex digit makes v -1, so "%7c" or "%zz"
            // stays literal.
            const int v = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
            if (v == '%' || v == '|') {
                out += QLatin1Char(char(v));
                i += 2;
                continue;
            }
            // Values 0x00..0x7F other than "%" and "|" are never written escaped, so "%41" stays
            // "%41" and does not become "A".
            if (v >= 0x80) {
                // 0x80..0xFF goes back to U+DC80..U+DCFF, the form EscapeRecordField took it from.
                out += QChar(char16_t(0xDC00 + v));
                bytes = true;
                i += 2;
                continue;
            }
        }
        out += field.at(i);
    }
    // Bytes written one by one may together be UTF-8 (a record edited by
    // hand): the name's one exact form, as a scan gives it.
    return bytes ? platform::DecodeFileName(platform::EncodeFileName(out)) : out;
}

QString EncodeTreeRecord(const TreeRecord &r)
{
    const QString sep(QLatin1Char('|'));
    return EscapeRecordField(r.parentKey) + sep + EscapeRecordField(r.relationship) + sep +
           EscapeRecordField(r.key) + sep + EscapeRecordField(r.text) + sep +
           EscapeRecordField(r.image) + sep + EscapeRecordField(r.expanded);
}

QStringList SplitTreeRecord(const QString &record)
{
    // Splitting comes before unescaping, so "a%7Cb|c" gives two fields, "a|b" and "c".
    QStringList fields = record.split(QLatin1Char('|'));
    for (QString &f : fields)
        f = UnescapeRecordField(f);
    return fields;
}

std::optional<TreeRecord> DecodeTreeRecord(const QString &record)
{
    const QStringList f = SplitTreeRecord(record);
    // An empty record splits into one empty field, so it too gives nothing.
    if (f.size() < 6)
        return std::nullopt;
    return TreeRecord{f[0], f[1], f[2], f[3], f[4], f[5]};
}
