/*
 * Checks WireText in both directions between QString and CP949 bytes, with expected bytes written
 * as hex so the results do not depend on the codec under test. Encoding replaces what CP949 lacks
 * with '?', decoding marks bad bytes with U+FFFD, and the last test chains both.
 */
#include "../src/exchange/WireText.h"

#include <gtest/gtest.h>

namespace {

std::string bytes(const char *hex)
{
    return QByteArray::fromHex(hex).toStdString();
}

} // namespace

TEST(WireText, EncodesWindowTextAsCp949)
{
    struct Case {
        const char *text;
        const char *hex;
    } cases[] = {
        {"송신 내용\r\n", "bcdbbdc520b3bbbfeb0d0a"},
        {"응답 내용\r\n", "c0c0b4e420b3bbbfeb0d0a"},
        {"plain ascii", "706c61696e206173636969"},
        {"", ""},
        {"똠방각하", "8c63b9e6b0a2c7cf"},  // beyond EUC-KR, inside CP949
        {"a😀bกc", "613f623f63"},         // not in CP949: one ? per character
        {"한\u00A0글", "c7d13fb1db"},
    };
    // One instance serves all cases. The emoji is two UTF-16 units in a QString, yet must yield a
    // single 3f.
    WireText wire;
    for (const auto &c : cases) {
        std::string encoded = wire.Encode(QString::fromUtf8(c.text));
        EXPECT_EQ(QByteArray::fromStdString(encoded).toHex(), QByteArray(c.hex)) << c.text;
    }
    // Size counts bytes: four Hangul at two each plus space, CR and LF give 11.
    EXPECT_EQ(wire.Encode(QStringLiteral("송신 내용\r\n")).size(), 11u);
}

TEST(WireText, DecodesCp949AndMarksWhatIsNot)
{
    struct Case {
        std::string wire;
        const char *text;
    } cases[] = {
        {bytes("bcdbbdc520b3bbbfeb0d0a"), "송신 내용\r\n"},
        {bytes("8c63b9e6b0a2c7cf"), "똠방각하"},
        {"plain", "plain"},
        {bytes("61ff62"), "a\uFFFDb"},     // 0xFF starts no character
        {bytes("6180"), "a\uFFFD"},        // lone byte outside the code page
        {bytes("61bc"), "a\uFFFD"},        // lead byte cut off at the end
        {bytes("c7d1c7"), "한\uFFFD"},
    };
    // Sharing the instance also shows that a cut-off lead byte, as in 61bc, does not leak into the
    // next call.
    WireText wire;
    for (const auto &c : cases)
        EXPECT_EQ(wire.Decode(c.wire), QString::fromUtf8(c.text)) << QByteArray::fromStdString(c.wire).toHex().constData();
}

TEST(WireText, KeepsZeroBytesAndRoundTripsKorean)
{
    WireText wire;
    // The explicit length keeps the text from ending at the zero byte.
    std::string withZero("a\0b", 3);
    EXPECT_EQ(wire.Decode(withZero), QString::fromUtf16(u"a\0b", 3));
    EXPECT_EQ(wire.Encode(QString::fromUtf16(u"a\0b", 3)), withZero);

    QString korean = QStringLiteral("가나다라마바사 아자차카타파하\r\n");
    EXPECT_EQ(wire.Decode(wire.Encode(korean)), korean);
}
