#include "legacytext.h"

#include <QList>

#include <iconv.h>

namespace tags {
namespace {

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

bool IsTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xfc && c != 0x7f;
}

// Whether the bytes pair up as Shift-JIS and one pair is led by 0x81-0x9F.
bool LooksLikeShiftJis(const QByteArray& bytes) {
    bool japaneseLead = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!IsLeadByte(c))
            continue;
        if (i + 1 >= bytes.size() || !IsTrailByte(static_cast<unsigned char>(bytes[i + 1])))
            return false;
        if (c <= 0x9f)
            japaneseLead = true;
        ++i;
    }
    return japaneseLead;
}

bool IsJapanese(uint c) {
    return (c >= 0x3000 && c <= 0x30ff) || // punctuation, hiragana, katakana
           (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || // kanji
           (c >= 0xff61 && c <= 0xff9f);                                   // half-width kana
}

// The bytes as Windows' Shift-JIS through iconv; null when iconv refuses any of them.
QString ConvertShiftJis(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Each Shift-JIS byte becomes at most three bytes of UTF-8.
    QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
    QByteArray in = bytes;
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

QString DecodeSingleByteText(const QByteArray& bytes) {
    if (LooksLikeShiftJis(bytes)) {
        const QString text = ConvertShiftJis(bytes);
        for (const uint c : text.toUcs4()) {
            if (IsJapanese(c))
                return text;
        }
    }
    return QString::fromLatin1(bytes);
}

QString RedecodeLatin1Text(const QString& text) {
    bool high = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return text;
        if (c.unicode() >= 0x80)
            high = true;
    }
    return high ? DecodeSingleByteText(text.toLatin1()) : text;
}

} // namespace tags
