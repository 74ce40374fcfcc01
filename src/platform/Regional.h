#pragma once

// The user's regional formats, taken from QLocale::system().

#include <QCollator>
#include <QDateTime>
#include <QString>

namespace platform {

// The "standard" number format: digit grouping, at least one integer digit,
// exactly two decimals (1536 / 1024.0 gives "1.50", 1048576 / 1024.0 "1,024.00").
QString FormatStandard(double value);

// "###,###,##0.0": digit grouping, at least one integer digit, one decimal.
QString FormatOneDecimal(double value);

// The locale's short date format with a two-digit year widened to four
// digits ("M/d/yy" gives "M/d/yyyy"), so that 1950 and 2050 read apart.
QString ShortDateFormat();

// A date-time as text: the short date, one space, the time as
// hours:minutes:seconds without a time zone. Exactly midnight gives the date
// alone, as the standard conversion of a date value to text does.
QString DateTimeText(const QDateTime &dt);

// Same for seconds since the epoch, shown in the local time of that instant.
QString DateTimeText(qint64 secsSinceEpoch);

// The locale's long time format without any time zone field.
QString LongTimeFormat();

// Compares names as people read them: case-insensitive, numbers by value
// (file2 before file10), by the rules of the user's language.
QCollator NameCollator();

} // namespace platform
