#include "platform/FileNames.h"

#include <sys/stat.h>

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

bool isEscapedByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence starting at p (strict: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0 when the first byte does not
// start one.
int validSequence(const unsigned char *p, const unsigned char *end, char32_t &cp)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Qt's decoder marks every bad sequence with U+FFFD, so a result without one
// is exact, except that it drops a leading byte order mark, which is part of
// the name here. False when the bytes need the byte-by-byte decoding.
bool decodePlain(QByteArrayView bytes, QString &text)
{
    if (bytes.size() >= 3 && bytes[0] == '\xef' && bytes[1] == '\xbb' && bytes[2] == '\xbf')
        return false;
    text = QString::fromUtf8(bytes);
    return !text.contains(QChar(kReplacement));
}

// Valid sequences as their characters; every other byte as `foreign(byte)`.
template <typename Foreign> QString decodeByBytes(QByteArrayView bytes, Foreign foreign)
{
    QString text;
    text.reserve(bytes.size());
    auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = p + bytes.size();
    while (p < end) {
        char32_t cp = 0;
        const int len = validSequence(p, end, cp);
        if (len == 0) {
            text.append(QChar(foreign(*p)));
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            text.append(QChar(char16_t(0xD800 + (v >> 10))));
            text.append(QChar(char16_t(0xDC00 + (v & 0x3FF))));
        } else {
            text.append(QChar(char16_t(cp)));
        }
        p += len;
    }
    return text;
}

} // namespace

QString DecodeFileName(QByteArrayView bytes)
{
    QString text;
    if (decodePlain(bytes, text))
        return text;
    return decodeByBytes(bytes, [](unsigned char b) { return char16_t(kEscapeBase + b); });
}

bool HasForeignBytes(const QString &name)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i; // a proper pair
            continue;
        }
        if (isEscapedByte(c))
            return true;
    }
    return false;
}

QByteArray EncodeFileName(const QString &name)
{
    if (!HasForeignBytes(name))
        return name.toUtf8();
    QByteArray out;
    out.reserve(name.size() * 3);
    const char16_t *s = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype n = name.size();
    qsizetype runStart = 0;
    auto flush = [&](qsizetype upTo) {
        if (upTo > runStart)
            out.append(QStringView(name).mid(runStart, upTo - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (isEscapedByte(c)) {
            flush(i);
            out.append(char(c - kEscapeBase));
            runStart = i + 1;
        }
    }
    flush(n);
    return out;
}

QString DisplayFileName(const QString &name)
{
    if (!HasForeignBytes(name))
        return name;
    QString out = name;
    char16_t *s = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (isEscapedByte(c))
            s[i] = kReplacement;
    }
    return out;
}

QString DisplayFileName(QByteArrayView bytes)
{
    // Valid UTF-8 shows as it decodes, without a second look for foreign bytes.
    QString text;
    if (decodePlain(bytes, text))
        return text;
    return decodeByBytes(bytes, [](unsigned char) { return kReplacement; });
}

bool IsFolderPath(const QString &path)
{
    struct stat s;
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &s) == 0 &&
           S_ISDIR(s.st_mode);
}

bool IsFilePath(const QString &path)
{
    struct stat s;
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &s) == 0 &&
           S_ISREG(s.st_mode);
}

} // namespace platform
