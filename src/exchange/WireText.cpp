/*
 * Converts between Unicode window text and CP949 bytes with two iconv descriptors, one for each
 * direction. Pure ASCII reads the same in both and bypasses iconv. For other text the descriptor
 * is first reset, as it keeps state between calls; then iconv runs as far as it can, the input it
 * stopped at is replaced by a mark, and the loop resumes behind it.
 */
#include "WireText.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

iconv_t openConverter(const char *to, const char *from)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    return cd;
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

WireText::WireText()
    : toWire_(openConverter("CP949", "UTF-8")), fromWire_(openConverter("UTF-32LE", "CP949"))
{
}

WireText::~WireText()
{
    ::iconv_close(toWire_);
    ::iconv_close(fromWire_);
}

std::string WireText::Encode(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (isAscii(std::string_view(utf8.constData(), utf8.size())))
        return std::string(utf8.constData(), utf8.size());

    // A Hangul syllable shrinks from 3 bytes to 2, and a '?' stands for at least one input byte.
    std::string out(utf8.size() + 4, '\0');  // CP949 never takes more bytes than UTF-8
    char *in = utf8.data();
    size_t inLeft = utf8.size();
    char *dst = out.data();
    size_t outLeft = out.size();
    ::iconv(toWire_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (::iconv(toWire_, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        // EILSEQ means input that cannot be converted, EINVAL a sequence cut off at the end; both
        // leave `in` at that spot. Other errors end the conversion.
        if (errno != EILSEQ && errno != EINVAL)
            throw std::runtime_error("CP949 encoding failed");
        // Skip the one character CP949 has no code for.
        auto lead = static_cast<unsigned char>(*in);
        // The lead byte gives the length: a character starting with 0xF0 is skipped as 4 bytes and
        // yields one '?', not four.
        size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        width = std::min(width, inLeft);
        in += width;
        inLeft -= width;
        *dst++ = '?';
        --outLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}

QString WireText::Decode(std::string_view bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));

    std::u32string out(bytes.size(), U'\0');  // never more characters than bytes
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = out.size() * sizeof(char32_t);
    ::iconv(fromWire_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (::iconv(fromWire_, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        // Only the failing byte is skipped and the next is tried as a fresh start: 0xFF 'A' gives
        // U+FFFD, then 'A'.
        if (errno != EILSEQ && errno != EINVAL)
            throw std::runtime_error("CP949 decoding failed");
        // One byte that starts no CP949 character becomes one replacement mark.
        ++in;
        --inLeft;
        char32_t mark = U'\uFFFD';
        std::copy_n(reinterpret_cast<const char *>(&mark), sizeof mark, dst);
        dst += sizeof mark;
        outLeft -= sizeof mark;
    }
    // outLeft counts bytes: two characters from 4 input bytes leave 8 of 16 unused, so the length
    // drops from 4 to 2.
    out.resize(out.size() - outLeft / sizeof(char32_t));
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}
