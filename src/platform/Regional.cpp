#include "platform/Regional.h"

#include <QLocale>

namespace platform {

namespace {
const QLocale &locale()
{
    static const QLocale loc = QLocale::system();
    return loc;
}

QString stripTimeZone(QString fmt)
{
    // Drop unquoted 't' fields (the zone) and the blank that separated them.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}
} // namespace

QString FormatStandard(double value)
{
    return locale().toString(value, 'f', 2);
}

QString FormatOneDecimal(double value)
{
    return locale().toString(value, 'f', 1);
}

QString LongTimeFormat()
{
    static const QString fmt = stripTimeZone(locale().timeFormat(QLocale::LongFormat));
    return fmt;
}

QString DateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    static const QString dateFmt = locale().dateFormat(QLocale::ShortFormat);
    const QString date = locale().toString(dt.date(), dateFmt);
    if (dt.time() == QTime(0, 0, 0))
        return date;
    return date + u' ' + locale().toString(dt.time(), LongTimeFormat());
}

QString DateTimeText(qint64 secsSinceEpoch)
{
    return DateTimeText(QDateTime::fromSecsSinceEpoch(secsSinceEpoch));
}

QCollator NameCollator()
{
    QLocale loc;
    // The C locale compares code points only and ignores numbers: take the
    // neutral rules of English there.
    if (loc.language() == QLocale::C)
        loc = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(loc);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
}

} // namespace platform
