#pragma once

// The list as text: one line per row, the three cells separated by a tab
// (clipboard) or ";" (list file), each line ended by CR LF. No cell is quoted;
// the list file's own row is left out.
//
// Names go in as shown (bytes that are not UTF-8 as U+FFFD: text for people
// and other programs' text fields) or, for the list file, with their own
// bytes, so that a script reading it finds the real files.
//
// Long lists are written as UTF-8 straight from the store's bytes and numbers:
// the regional formats are taken apart once, so no row goes through the
// locale's formatters or a QString of its own. The text is the same, byte for
// byte, as the cells' own (NameCell, platform::DateTimeText, SizeCell).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class FileRowStore;

// Name of the list file on disk and, at the same time, the mark of its own
// row in a list. The two leading spaces are part of the name.
inline const QString &ListFileName()
{
    static const QString name = QStringLiteral("  DirListFile.txt");
    return name;
}

// Appends bytes into a QByteArray without Qt's per-append bookkeeping: for
// lists of millions of short pieces. The array holds exactly what was written
// once Finish() or the destructor has run.
class ByteSink
{
public:
    explicit ByteSink(QByteArray &buffer);
    ~ByteSink() { Finish(); }
    ByteSink(const ByteSink &) = delete;
    ByteSink &operator=(const ByteSink &) = delete;

    void Add(const char *s, qsizetype n)
    {
        if (n <= 0)
            return; // an empty piece may come without storage (null data)
        if (n > cap_ - len_)
            grow(n);
        std::memcpy(data_ + len_, s, std::size_t(n));
        len_ += n;
    }
    void Add(QByteArrayView v) { Add(v.data(), v.size()); }
    void Add(char c)
    {
        if (len_ == cap_)
            grow(1);
        data_[len_++] = c;
    }
    // Room for n bytes written through the pointer, then Commit(end of what was written).
    char *Room(qsizetype n)
    {
        if (n > cap_ - len_)
            grow(n);
        return data_ + len_;
    }
    void Commit(const char *end) { len_ = end - data_; }
    qsizetype Size() const { return len_; }
    QByteArrayView View() const { return QByteArrayView(data_, len_); }
    void Clear() { len_ = 0; }
    void Finish();

private:
    void grow(qsizetype n);
    QByteArray &buf_;
    char *data_ = nullptr;
    qsizetype len_ = 0;
    qsizetype cap_ = 0;
};

// How a list text carries names: as shown (FileRowStore::NameCell, as UTF-8)
// or exact (the stored bytes, with the folder row's leading space).
enum class ListNames { Shown, Exact };

// True when the row is the list file of the listed folder itself (exact bytes, case-sensitive).
bool IsListFileRow(const FileRowStore &store, qint64 row);

// The "standard" number format (platform::FormatStandard) of a size in KB,
// made with integer arithmetic from the byte count.
class SizeText
{
public:
    SizeText(); // reads the regional number format
    void Append(ByteSink &out, qint64 sizeBytes) const;
    void Append(QByteArray &out, qint64 sizeBytes) const;

private:
    bool own_ = false;             // false: the locale's formatter, for formats not understood
    bool halfUp_ = true;           // how a tie (an exact .xx5) rounds
    std::vector<std::string> pat_; // by count of integer digits: literal bytes, '\1' per digit
    std::string digits_[10];
    bool asciiDigits_ = false;
    char digitChar_[10] = {};
};

// The cell text of a last-modified time: short date, a space, the long time;
// the date alone at exactly midnight. Same text as platform::DateTimeText: the
// date is made once per local day, the time from the seconds of the day.
class DateTextCache
{
public:
    DateTextCache(); // reads the regional time format
    void AppendUtf8(ByteSink &out, qint64 secsSinceEpoch);
    void AppendUtf8(QByteArray &out, qint64 secsSinceEpoch);
    void Append(QString &out, qint64 secsSinceEpoch);

private:
    struct Day
    {
        qint64 key = -1;
        QByteArray text;
    };
    struct Token
    {
        char kind = 0; // 0 literal, 'h' 'H' 'm' 's' one or two digits, 'a' the am/pm text
        bool two = false;
        std::string text; // the literal, or the am text
        std::string pm;
    };
    const QByteArray &dayText(int year, int month, int day);
    void appendTime(ByteSink &out, int second);
    bool parseTimeFormat(const QString &format);

    Day days_[1024];
    // Local day holding the last time looked up, where the offset from UTC is
    // the same all day: [start, start + 86400) seconds since the epoch.
    qint64 winStart_ = 1;
    qint64 winEnd_ = 0;
    QByteArray winText_;

    bool ownTime_ = false; // false: per second, made by the locale on first use
    std::vector<Token> tokens_;
    bool twelveHour_ = false;
    qsizetype maxTimeBytes_ = 0; // room the longest time text takes
    qint64 badDay_ = -1;         // a local day whose offset changes (daylight saving)
    std::string digits_[10];
    std::vector<QByteArray> times_; // fallback cache by second of the day
};

// Appends the lines of rows first..last to `out`. Every `flushBytes` bytes
// (0: never) the buffer is handed to `flush` and emptied, so a file can be
// written in pieces. Yields to the window between rows. Rows beyond the
// store's current end (it may shrink during a yield) end the walk; the return
// value says whether every row was read.
bool BuildListText(const FileRowStore &store, char separator, QByteArray &out,
                   qsizetype flushBytes = 0, const std::function<bool(QByteArrayView)> &flush = {},
                   ListNames nameForm = ListNames::Shown);

// The lines of the given rows, in that order, as BuildListText makes them
// with tabs (shown names); rows outside the store and the list file's own row
// are left out.
QByteArray BuildRowsText(const FileRowStore &store, const QList<qint64> &rows);

// The name cell of a row as UTF-8 (the same text as FileRowStore::NameCell).
void AppendNameCell(ByteSink &out, const FileRowStore &store, qint64 row);

// The finished text as a string, decoded once (a byte order mark stays a character).
QString DecodeListText(const QByteArray &utf8);

// The names of all rows but the list file's, each followed by CR LF.
QString BuildNameText(const FileRowStore &store);
