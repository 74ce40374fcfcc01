#include "output/ListText.h"

#include "filelist/FileRowStore.h"
#include "platform/EventYield.h"
#include "platform/Regional.h"

#include <ctime>

bool IsListFileRow(const FileRowStore &store, qint64 row)
{
    return store.NameCell(row) == ListFileName();
}

void DateTextCache::Append(QString &out, qint64 secsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(secsSinceEpoch);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        out += platform::DateTimeText(secsSinceEpoch);
        return;
    }
    const qint64 dayKey = qint64(tm.tm_year) * 10000 + tm.tm_mon * 100 + tm.tm_mday;
    Day &day = days_[std::size_t(dayKey) % std::size(days_)];
    if (day.key != dayKey) {
        day.key = dayKey;
        day.text = platform::DateTimeText(
            QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(0, 0)));
    }
    out += day.text;
    const int second = qBound(0, tm.tm_hour * 3600 + tm.tm_min * 60 + qMin(tm.tm_sec, 59), 86399);
    if (second == 0)
        return;
    if (times_.empty())
        times_.resize(86400);
    QString &time = times_[std::size_t(second)];
    if (time.isEmpty())
        time = u' ' + QLocale::system().toString(QTime::fromMSecsSinceStartOfDay(second * 1000),
                                                 platform::LongTimeFormat());
    out += time;
}

bool BuildListText(const FileRowStore &store, QChar separator, QString &out, qsizetype flushChars,
                   const std::function<bool(QString &)> &flush)
{
    const qint64 first = store.LowerBound(1);
    const qint64 last = store.UpperBound(1);
    // Room for typical lines up front; the buffer then grows by doubling, not per row.
    const qint64 rows = qMax<qint64>(0, last - first + 1);
    out.reserve(flushChars > 0 ? flushChars + 4096 : qsizetype(qMin<qint64>(rows * 64, 1 << 28)));
    DateTextCache dates;
    for (qint64 row = first; row <= last; ++row) {
        // A refresh during a yield may have emptied or shortened the list.
        if (row > store.UpperBound(1))
            return false;
        const QString name = store.NameCell(row);
        if (name != ListFileName()) {
            out += name;
            out += separator;
            dates.Append(out, store.MTimeSecs(row));
            out += separator;
            out += store.SizeCell(row);
            out += u"\r\n";
            if (flushChars > 0 && out.size() >= flushChars) {
                if (!flush(out))
                    return false;
                out.resize(0); // keeps the buffer's capacity
            }
        }
        platform::DoEvents();
    }
    return true;
}

QString BuildNameText(const FileRowStore &store)
{
    QString out;
    const qint64 first = store.LowerBound(1);
    const qint64 last = store.UpperBound(1);
    out.reserve(qsizetype(qMin<qint64>(qMax<qint64>(0, last - first + 1) * 32, 1 << 28)));
    for (qint64 row = first; row <= last && row <= store.UpperBound(1); ++row) {
        const QString name = store.NameCell(row);
        if (name != ListFileName()) {
            out += name;
            out += u"\r\n";
        }
        platform::DoEvents();
    }
    return out;
}
