#include "settings/TreeRecord.h"

TreeRecord NodeRecord(bool hasParent, const QString &parentKey, const QString &key,
                      const QString &text, const QString &image, bool expanded)
{
    return TreeRecord{hasParent ? parentKey : QString(),
                      hasParent ? QStringLiteral("4") : QStringLiteral("0"),
                      key,
                      text,
                      image,
                      expanded ? QStringLiteral("1") : QStringLiteral("0")};
}

QString EscapeRecordField(const QString &field)
{
    if (!field.contains(QLatin1Char('|')) && !field.contains(QLatin1Char('%')))
        return field;
    QString out;
    out.reserve(field.size() + 8);
    for (const QChar c : field) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('|'))
            out += QLatin1String("%7C");
        else
            out += c;
    }
    return out;
}

QString UnescapeRecordField(const QString &field)
{
    if (!field.contains(QLatin1Char('%')))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == QLatin1Char('%')) {
            const QStringView next = QStringView(field).mid(i + 1, 2);
            if (next == QLatin1String("25")) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
            if (next == QLatin1String("7C")) {
                out += QLatin1Char('|');
                i += 2;
                continue;
            }
        }
        out += field.at(i);
    }
    return out;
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
    QStringList fields = record.split(QLatin1Char('|'));
    for (QString &f : fields)
        f = UnescapeRecordField(f);
    return fields;
}

std::optional<TreeRecord> DecodeTreeRecord(const QString &record)
{
    const QStringList f = SplitTreeRecord(record);
    if (f.size() < 6)
        return std::nullopt;
    return TreeRecord{f[0], f[1], f[2], f[3], f[4], f[5]};
}
