/*
 * Turns store rows into UTF-8 list text: name, date and size cells joined by a chosen separator,
 * each line ending in CR LF, with the list file's own row left out. The whole-list builders walk
 * the store's column-1 row range, yielding to the event loop after each row, and append through
 * ByteSink, which writes into a QByteArray's spare capacity until Finish trims it. NameWriter
 * copies stored name bytes when they are plain UTF-8, else uses the store's shown text. SizeText
 * and DateTextCache follow the system locale, computing sizes and times themselves only after
 * checking their own output against it.
 */
#include "output/ListText.h"

#include "filelist/FileRowStore.h"
#include "platform/EventYield.h"
#include "platform/Regional.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

namespace {
// kSlot marks where a digit goes in a size pattern; a locale text that itself contains this byte
// turns the patterns off.
constexpr char kSlot = '\1'; // a digit's place in a number pattern

std::string utf8(const QString &s)
{
    return s.toUtf8().toStdString();
}

// True for UTF-8 that the decoder takes over unchanged. Anything doubtful
// (including noncharacters) answers false and goes through the decoder.
bool plainUtf8(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Names are mostly ASCII: eight bytes at a time while no high bit is set.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        // Masks the high bit of all eight bytes at once. The first word with one set stops the
        // fast scan, and the bytewise loop resumes at that word's first byte.
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < n) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned cp;
        // Lead bytes C0, C1 and F5 and above never start valid UTF-8, and a stray continuation
        // byte (80..BF) falls into the else branch too.
        if (c >= 0xC2 && c <= 0xDF)
            len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4, cp = c & 0x07;
        else
            return false;
        if (i + len > n)
            return false;
        for (int j = 1; j < len; ++j) {
            if ((s[i + j] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, surrogates, code points past U+10FFFF, the
        // noncharacters U+FDD0..U+FDEF, every code point ending in FFFE or FFFF, and U+FEFF. For
        // example, E0 80 80 decodes to 0 and fails the 0x800 check.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
            (cp & 0xFFFE) == 0xFFFE || cp == 0xFEFF)
            return false;
        i += len;
    }
    return true;
}

// Writes name cells from the stored bytes. Shown names: bytes that are not
// UTF-8 (and names the decoder would otherwise change) take the cell's own
// text; exact names: the bytes as they are, always.
class NameWriter
{
public:
    explicit NameWriter(ListNames form = ListNames::Shown) : exact_(form == ListNames::Exact) {}

    void Append(ByteSink &out, const FileRowStore &store, qint64 row,
                const FileRowStore::NameParts &p)
    {
        if (!p.written)
            return;
        // The folder's result is remembered by pointer and length, so consecutive rows sharing one
        // folder buffer scan it once; the exact form never needs it.
        if (!exact_ && (p.folder.data() != lastFolder_ || p.folder.size() != lastFolderSize_)) {
            lastFolder_ = p.folder.data();
            lastFolderSize_ = p.folder.size();
            folderPlain_ = plainUtf8(p.folder);
        }
        // Raw bytes are written only when folder and leaf are both plain, and a folder row gets a
        // leading space first; otherwise the whole cell comes from the store's own text.
        if (exact_ || (folderPlain_ && plainUtf8(p.leaf))) {
            if (p.folderRow)
                out.Add(' ');
            out.Add(p.folder.data(), p.folder.size());
            out.Add(p.leaf.data(), p.leaf.size());
        } else {
            out.Add(store.NameCell(row).toUtf8());
        }
    }

    // The row's cell is exactly the list file's name (bytes compared: a name
    // that only shows like it is another file).
    static bool IsListFile(const FileRowStore::NameParts &p)
    {
        static const QByteArray name = ListFileName().toUtf8();
        if (!p.written)
            return false;
        // Compares piece by piece against the list file's name instead of building the cell. A
        // folder row counts its leading space, which must match the name's first byte.
        const qsizetype space = p.folderRow ? 1 : 0;
        if (space + p.folder.size() + p.leaf.size() != name.size())
            return false;
        const QByteArrayView want(name);
        return (!p.folderRow || want.front() == ' ') &&
               want.sliced(space, p.folder.size()) == p.folder &&
               want.sliced(space + p.folder.size()) == p.leaf;
    }

private:
    bool exact_ = false;
    const char *lastFolder_ = nullptr;
    qsizetype lastFolderSize_ = -1;
    bool folderPlain_ = false;
};

const SizeText &sizeText()
{
    // One SizeText is built on first use and then shared by every line.
    static const SizeText sizes;
    return sizes;
}

// One row's line: the name, date and size cells and CR LF. Nothing, and
// false, for the list file's own row.
bool appendLine(ByteSink &out, const FileRowStore &store, qint64 row, char separator,
                NameWriter &names, DateTextCache &dates)
{
    const FileRowStore::NameParts p = store.NamePartsOf(row);
    if (NameWriter::IsListFile(p))
        return false;
    // A row with unwritten name parts still gets its date, with an empty name and size but both
    // separators.
    names.Append(out, store, row, p);
    out.Add(separator);
    dates.AppendUtf8(out, store.MTimeSecs(row));
    out.Add(separator);
    if (p.folderRow)
        out.Add("Directory", 9);
    else if (p.written)
        sizeText().Append(out, store.SizeBytes(row));
    out.Add("\r\n", 2);
    return true;
}

// Decodes the finished buffer once; a byte order mark inside a name stays a character.
QString decodeWhole(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}
} // namespace

void AppendNameCell(ByteSink &out, const FileRowStore &store, qint64 row)
{
    NameWriter names;
    names.Append(out, store, row, store.NamePartsOf(row));
}

QString DecodeListText(const QByteArray &utf8)
{
    return decodeWhole(utf8);
}

bool IsListFileRow(const FileRowStore &store, qint64 row)
{
    return NameWriter::IsListFile(store.NamePartsOf(row));
}

// --- the byte buffer -------------------------------------------------------------------

ByteSink::ByteSink(QByteArray &buffer) : buf_(buffer), len_(buffer.size())
{
    // Work in the room already reserved; Finish() cuts the buffer back to what was written.
    buf_.resize(std::max(buf_.capacity(), len_));
    data_ = buf_.data();
    cap_ = buf_.size();
}

void ByteSink::grow(qsizetype n)
{
    // Growth at least doubles the working size and leaves 4096 bytes beyond the request, so small
    // writes seldom reallocate; data_ is re-read because the storage may move.
    buf_.resize(std::max(cap_ * 2, len_ + n + 4096));
    data_ = buf_.data();
    cap_ = buf_.size();
}

void ByteSink::Finish()
{
    // Drops the unused capacity from the size, leaving exactly the written bytes.
    buf_.resize(len_);
    data_ = buf_.data();
    cap_ = len_;
}

// --- sizes ----------------------------------------------------------------------------

SizeText::SizeText()
{
    const QLocale loc = QLocale::system();
    asciiDigits_ = true;
    for (int d = 0; d < 10; ++d) {
        // Each digit's locale text is kept. asciiDigits_ holds only when all ten are single bytes,
        // which lets Append write straight into reserved room.
        digits_[d] = utf8(loc.toString(qlonglong(d)));
        asciiDigits_ = asciiDigits_ && digits_[d].size() == 1;
        digitChar_[d] = digits_[d].empty() ? '0' : digits_[d][0];
    }
    // The locale rounds the exact binary value; only the rule for exact ties varies.
    halfUp_ = loc.toString(0.125, 'f', 2) == loc.toString(0.13, 'f', 2);

    // Patterns from the locale's own text of 1, 10, 100, ... with two decimals,
    // so grouping (including uneven or minimum groups) comes out as it does.
    own_ = true;
    pat_.resize(21);
    // Pattern n serves sizes with n whole digits. The text of 10^(n-1) with two decimals holds n+2
    // digits, all 0 or 1, and each becomes a slot while separators stay as written; any other slot
    // count gives up. A size under 1 KB uses pattern 1.
    for (int n = 1; n <= 20 && own_; ++n) {
        const std::string probe = utf8(loc.toString(std::pow(10.0, n - 1), 'f', 2));
        std::string &p = pat_[std::size_t(n)];
        int slots = 0;
        for (std::size_t i = 0; i < probe.size();) {
            bool digit = false;
            for (int d = 0; d < 2 && !digit; ++d) {
                const std::string &ds = digits_[d];
                if (!ds.empty() && probe.compare(i, ds.size(), ds) == 0) {
                    p += kSlot;
                    i += ds.size();
                    ++slots;
                    digit = true;
                }
            }
            if (!digit) {
                if (probe[i] == kSlot)
                    own_ = false;
                p += probe[i++];
            }
        }
        if (slots != n + 2)
            own_ = false;
    }
    if (!own_)
        return;

    // Check against the locale: small, round, tie and huge counts, and a spread.
    std::vector<qint64> probes = {0,
                                  1,
                                  5,
                                  127,
                                  128,
                                  129,
                                  384,
                                  511,
                                  512,
                                  640,
                                  1023,
                                  1024,
                                  1536,
                                  10234,
                                  10239,
                                  10240,
                                  1048576,
                                  1048575,
                                  1073741824,
                                  2147483647,
                                  999994879,
                                  1099511627776,
                                  (qint64(1) << 53) - 1,
                                  (qint64(1) << 53) + 1,
                                  (qint64(1) << 62) + 12345,
                                  std::numeric_limits<qint64>::max()};
    // A fixed shift-and-xor sequence adds 400 probes, each shifted right by a varying amount to
    // spread them over magnitudes.
    quint64 x = 88172645463325252ull;
    for (int i = 0; i < 400; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        probes.push_back(qint64(x >> (1 + i % 62)));
    }
    QByteArray mine;
    for (const qint64 v : probes) {
        mine.clear();
        Append(mine, v);
        // One mismatch with the platform's formatting turns the patterns off, and every size then
        // goes through that formatting.
        if (mine != platform::FormatStandard(double(v) / 1024.0).toUtf8()) {
            own_ = false;
            return;
        }
    }
}

void SizeText::Append(QByteArray &out, qint64 sizeBytes) const
{
    ByteSink sink(out);
    Append(sink, sizeBytes);
}

void SizeText::Append(ByteSink &out, qint64 sizeBytes) const
{
    if (!own_ || sizeBytes < 0) {
        out.Add(platform::FormatStandard(double(sizeBytes) / 1024.0).toUtf8());
        return;
    }
    // The same double the cell divides, then exact integer arithmetic on it.
    const quint64 k = quint64(double(sizeBytes));
    // 1536 bytes give whole 1 and t = 51200, so cents 50 with rem 0: 1.50. For 10239 bytes, whole
    // is 9 and cents 99 with rem 924, which rounds up to 100 and carries: 10.00.
    quint64 whole = k >> 10;
    const quint64 t = (k & 1023) * 100;
    quint64 cents = t >> 10;
    const quint64 rem = t & 1023;
    // rem 512 is an exact tie. 128 bytes give 0.125, which becomes 0.13 with halfUp_, else stays
    // 0.12 because 12 is even; 384 bytes give 0.375, which becomes 0.38 either way.
    if (rem > 512 || (rem == 512 && (halfUp_ || (cents & 1))))
        ++cents;
    if (cents == 100) {
        cents = 0;
        ++whole;
    }
    // Whole digits are gathered least significant first and then reversed, and the two cent digits
    // follow, matching the slot order of pattern n.
    char seq[24];
    int n = 0;
    do {
        seq[n++] = char(whole % 10);
        whole /= 10;
    } while (whole);
    const std::string &p = pat_[std::size_t(n)];
    std::reverse(seq, seq + n);
    seq[n] = char(cents / 10);
    seq[n + 1] = char(cents % 10);
    int at = 0;
    if (asciiDigits_) {
        // With single-byte digits the pattern's length is the exact output size, so the text goes
        // into reserved room in one pass.
        char *w = out.Room(qsizetype(p.size()));
        for (const char c : p)
            *w++ = c == kSlot ? digitChar_[int(seq[at++])] : c;
        out.Commit(w);
        return;
    }
    for (const char c : p) {
        if (c == kSlot) {
            const std::string &d = digits_[int(seq[at++])];
            out.Add(d.data(), qsizetype(d.size()));
        } else {
            out.Add(c);
        }
    }
}

// --- dates ----------------------------------------------------------------------------

DateTextCache::DateTextCache()
{
    const QLocale loc = QLocale::system();
    for (int d = 0; d < 10; ++d)
        digits_[d] = utf8(loc.toString(qlonglong(d)));
    const QString fmt = platform::LongTimeFormat();
    // A format the parser accepts is still checked against the locale for each of 24 hours at six
    // minute/second pairs; one difference sends every time to the locale.
    ownTime_ = parseTimeFormat(fmt);
    if (!ownTime_)
        return;
    // Formats that parse but might read differently fall back to the locale.
    const int minuteSeconds[][2] = {{0, 0}, {0, 1}, {5, 7}, {10, 10}, {30, 59}, {59, 59}};
    QByteArray mine;
    for (int h = 0; h < 24 && ownTime_; ++h)
        for (const auto &ms : minuteSeconds) {
            mine.clear();
            const int second = h * 3600 + ms[0] * 60 + ms[1];
            {
                ByteSink sink(mine);
                appendTime(sink, second);
            }
            if (mine != loc.toString(QTime(h, ms[0], ms[1]), fmt).toUtf8()) {
                ownTime_ = false;
                break;
            }
        }
}

bool DateTextCache::parseTimeFormat(const QString &format)
{
    const QLocale loc = QLocale::system();
    tokens_.clear();
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            tokens_.push_back({0, false, utf8(literal), {}});
        literal.clear();
    };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        // A lone quote opens text that runs to the next single quote, and a doubled quote inside
        // or outside gives one quote character. An unclosed run takes the rest of the format.
        if (c == u'\'') {
            // Quoted text; two quotes in a row give one.
            if (i + 1 < n && format.at(i + 1) == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            ++i;
            while (i < n) {
                if (format.at(i) == u'\'') {
                    if (i + 1 < n && format.at(i + 1) == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format.at(i++);
            }
            continue;
        }
        const char16_t u = c.unicode();
        if (u == u'h' || u == u'H' || u == u'm' || u == u's') {
            flushLiteral();
            // A doubled letter asks for two digits, and a third letter starts a new token: "hhh"
            // reads as hh then h.
            const bool two = i + 1 < n && format.at(i + 1) == c;
            tokens_.push_back({char(u), two, {}, {}});
            i += two ? 2 : 1;
            continue;
        }
        if (u == u'a' || u == u'A') {
            flushLiteral();
            // An a or A followed by p or P is one token. Its texts are what the locale prints at
            // 1:00 and 13:00, and any such token switches h to 12-hour counting.
            const qsizetype len =
                i + 1 < n && (format.at(i + 1) == u'p' || format.at(i + 1) == u'P') ? 2 : 1;
            const QString piece = format.mid(i, len);
            tokens_.push_back({'a', false, utf8(loc.toString(QTime(1, 0), piece)),
                               utf8(loc.toString(QTime(13, 0), piece))});
            twelveHour_ = true;
            i += len;
            continue;
        }
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            return false; // a field this writer does not make
        literal += c;
        ++i;
    }
    flushLiteral();
    // maxTimeBytes_ bounds the longest time, so appendTime can reserve once: two of the widest
    // digit for each number field, and the longer text for each am/pm token.
    std::size_t digitBytes = 0;
    for (const std::string &d : digits_)
        digitBytes = std::max(digitBytes, d.size());
    std::size_t most = 0;
    for (const Token &t : tokens_)
        most += t.kind == 0     ? t.text.size()
                : t.kind == 'a' ? std::max(t.text.size(), t.pm.size())
                                : 2 * digitBytes;
    maxTimeBytes_ = qsizetype(most);
    return true;
}

void DateTextCache::appendTime(ByteSink &out, int second)
{
    // Without a usable format of its own, each second of the day is formatted by the locale once
    // and kept in an 86400-entry table allocated on first use.
    if (!ownTime_) {
        if (times_.empty())
            times_.resize(86400);
        QByteArray &time = times_[std::size_t(second)];
        if (time.isEmpty())
            time = QLocale::system()
                       .toString(QTime::fromMSecsSinceStartOfDay(second * 1000),
                                 platform::LongTimeFormat())
                       .toUtf8();
        out.Add(time);
        return;
    }
    const int hour = second / 3600;
    const int minute = second / 60 % 60;
    const int sec = second % 60;
    char *w = out.Room(maxTimeBytes_);
    const auto put = [&w](const std::string &bytes) {
        for (const char c : bytes)
            *w++ = c;
    };
    for (const Token &t : tokens_) {
        int v;
        switch (t.kind) {
        case 0:
            put(t.text);
            continue;
        case 'a':
            put(hour < 12 ? t.text : t.pm);
            continue;
        case 'h':
            // In 12-hour mode hour 0 shows as 12 and 13..23 as 1..11, while hour 12 stays 12.
            v = twelveHour_ ? (hour == 0 ? 12 : hour > 12 ? hour - 12 : hour) : hour;
            break;
        case 'H':
            v = hour;
            break;
        case 'm':
            v = minute;
            break;
        default:
            v = sec;
            break;
        }
        // Single-letter fields drop the tens digit below 10: minute 5 is "5" for m but "05" for
        // mm.
        if (t.two || v >= 10)
            put(digits_[v / 10]);
        put(digits_[v % 10]);
    }
    out.Commit(w);
}

const QByteArray &DateTextCache::dayText(int year, int month, int day)
{
    // Days are cached in a fixed table indexed by the year-month-day key modulo its size, and a
    // colliding day replaces the slot's text.
    const qint64 key = qint64(year) * 10000 + month * 100 + day;
    Day &slot = days_[std::size_t(quint64(key) % std::size(days_))];
    if (slot.key != key) {
        slot.key = key;
        slot.text = QLocale::system()
                        .toString(QDate(year, month, day), platform::ShortDateFormat())
                        .toUtf8();
    }
    return slot.text;
}

void DateTextCache::AppendUtf8(ByteSink &out, qint64 secsSinceEpoch)
{
    // A time inside the remembered day comes from its saved date text plus the offset from the
    // day's start, with no localtime_r call. Midnight prints the date alone.
    if (secsSinceEpoch >= winStart_ && secsSinceEpoch < winEnd_) {
        out.Add(winText_);
        const int second = int(secsSinceEpoch - winStart_);
        if (second != 0) {
            out.Add(' ');
            appendTime(out, second);
        }
        return;
    }
    const std::time_t t = static_cast<std::time_t>(secsSinceEpoch);
    std::tm tm{};
    // When local conversion fails, the platform's date-time text is used and nothing is cached.
    if (!localtime_r(&t, &tm)) {
        out.Add(platform::DateTimeText(secsSinceEpoch).toUtf8());
        return;
    }
    const QByteArray &date = dayText(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    out.Add(date);
    // A leap second (tm_sec 60) is shown as 59, and the check below keeps such a time from setting
    // the window.
    const int second = qBound(0, tm.tm_hour * 3600 + tm.tm_min * 60 + qMin(tm.tm_sec, 59), 86399);
    if (second != 0) {
        out.Add(' ');
        appendTime(out, second);
    }

    // Times of the same local day follow by arithmetic when the day has one
    // offset from UTC throughout (not on a daylight-saving change).
    const qint64 dayKey = qint64(tm.tm_year) * 10000 + tm.tm_mon * 100 + tm.tm_mday;
    if (dayKey == badDay_ || tm.tm_sec > 59)
        return;
    const qint64 start = secsSinceEpoch - second;
    const auto sameDayAt = [&](qint64 secs, int expectSecond) {
        const std::time_t u = static_cast<std::time_t>(secs);
        std::tm v{};
        return localtime_r(&u, &v) && v.tm_year == tm.tm_year && v.tm_mon == tm.tm_mon &&
               v.tm_mday == tm.tm_mday && v.tm_gmtoff == tm.tm_gmtoff &&
               v.tm_hour * 3600 + v.tm_min * 60 + v.tm_sec == expectSecond;
    };
    // The day counts as uniform only if its first and last seconds map back to the same date,
    // offset and second of day. A day that fails is kept in badDay_, so it is not tested again for
    // each of its rows.
    if (sameDayAt(start, 0) && sameDayAt(start + 86399, 86399)) {
        winStart_ = start;
        winEnd_ = start + 86400;
        winText_ = date;
    } else {
        badDay_ = dayKey;
    }
}

void DateTextCache::AppendUtf8(QByteArray &out, qint64 secsSinceEpoch)
{
    ByteSink sink(out);
    AppendUtf8(sink, secsSinceEpoch);
}

void DateTextCache::Append(QString &out, qint64 secsSinceEpoch)
{
    QByteArray bytes;
    AppendUtf8(bytes, secsSinceEpoch);
    // Each call formats into its own byte array and decodes it separately.
    out += QString::fromUtf8(bytes);
}

// --- whole lists ------------------------------------------------------------------------

bool BuildListText(const FileRowStore &store, char separator, QByteArray &buffer,
                   qsizetype flushBytes, const std::function<bool(QByteArrayView)> &flush,
                   ListNames nameForm)
{
    // Rows are the store's column-1 range, inclusive at both ends.
    const qint64 first = store.LowerBound(1);
    const qint64 last = store.UpperBound(1);
    // With flushBytes set, the buffer works as a chunk: once a written line brings it to
    // flushBytes it goes to flush and the buffer starts over; a shorter remainder at the end is
    // not passed to flush here.
    if (flushBytes > 0) {
        buffer.reserve(flushBytes + 4096);
    } else {
        // One buffer for the whole text: the names' bytes plus room for the other cells.
        qint64 bytes = 0;
        // Each row reserves its name bytes plus 40 for the separators, date, size and line end; a
        // longer line only makes the sink grow.
        for (qint64 row = first; row <= last; ++row)
            bytes += store.NameCellBytes(row) + 40;
        buffer.reserve(qsizetype(bytes));
    }
    ByteSink out(buffer);
    DateTextCache dates;
    NameWriter names(nameForm);
    for (qint64 row = first; row <= last; ++row) {
        // A refresh during a yield may have emptied or shortened the list.
        if (row > store.UpperBound(1))
            return false;
        if (appendLine(out, store, row, separator, names, dates) && flushBytes > 0 &&
            out.Size() >= flushBytes) {
            if (!flush(out.View()))
                return false;
            out.Clear();
        }
        // The yield comes after every row, including the skipped list-file row.
        platform::DoEvents();
    }
    return true;
}

QByteArray BuildRowsText(const FileRowStore &store, const QList<qint64> &rows)
{
    QByteArray text;
    {
        ByteSink out(text); // cuts the text back to what was written when it goes
        DateTextCache dates;
        NameWriter names;
        // Rows outside the store's current range are skipped instead of failing, and no events are
        // processed while building.
        for (const qint64 row : rows)
            if (row >= store.LowerBound(1) && row <= store.UpperBound(1))
                appendLine(out, store, row, '\t', names, dates);
    }
    return text;
}

QString BuildNameText(const FileRowStore &store)
{
    QByteArray out;
    const qint64 first = store.LowerBound(1);
    const qint64 last = store.UpperBound(1);
    qint64 bytes = 0;
    for (qint64 row = first; row <= last; ++row)
        bytes += store.NameCellBytes(row) + 2;
    out.reserve(qsizetype(bytes));
    NameWriter names;
    {
        ByteSink sink(out);
        // A yield that shortened the list ends the loop early, and the names gathered so far are
        // still returned.
        for (qint64 row = first; row <= last && row <= store.UpperBound(1); ++row) {
            const FileRowStore::NameParts p = store.NamePartsOf(row);
            if (!NameWriter::IsListFile(p)) {
                names.Append(sink, store, row, p);
                sink.Add("\r\n", 2);
            }
            platform::DoEvents();
        }
    }
    // Decoded once at the end, after the sink's scope has closed.
    return decodeWhole(out);
}
