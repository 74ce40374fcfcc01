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

QString widenYear(const QString &fmt)
{
    // An unquoted "yy" (two digits) becomes "yyyy"; quoted text and a
    // four-digit year stay as they are.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || c != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < fmt.size() && fmt.at(i + run) == u'y')
            ++run;
        out += run == 2 ? QStringLiteral("yyyy") : QString(run, u'y');
        i += run;
    }
    return out;
}
} // namespace

QString ShortDateFormat()
{
    static const QString fmt = widenYear(locale().dateFormat(QLocale::ShortFormat));
    return fmt;
}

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
    const QString date = locale().toString(dt.date(), ShortDateFormat());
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
