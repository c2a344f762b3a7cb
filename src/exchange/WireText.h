#pragma once

#include <QString>

#include <iconv.h>
#include <string>
#include <string_view>

// The one place where window text (Unicode) and wire text (CP949 bytes) meet.
// Bytes that are not CP949 decode to U+FFFD; characters CP949 cannot hold
// encode as '?'. Not thread-safe: one instance per thread.
class WireText {
public:
    WireText();
    ~WireText();
    WireText(const WireText &) = delete;
    WireText &operator=(const WireText &) = delete;

    std::string Encode(const QString &text);
    QString Decode(std::string_view bytes);

private:
    iconv_t toWire_;
    iconv_t fromWire_;
};
