#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Wire bytes that once made the CP949 boundary read and write outside its
// buffers or lose text, with the window text they must come out as.
struct HostileCp949 {
    const char *name;
    std::string bytes;
    QString text;  // the whole datagram decoded; a text box shows it up to the first zero

    QString UpToFirstZero() const { return text.left(text.indexOf(QChar(0))); }
};

inline std::vector<HostileCp949> HostileCp949Cases()
{
    auto hex = [](const char *h) { return QByteArray::fromHex(h).toStdString(); };
    const QString mark(QChar(0xFFFD));
    return {
        {"unmapped pair at the end", hex("616263a2e8"), "abc" + mark},
        {"unmapped pair before text", hex("a2e862"), mark + "b"},
        {"unmapped pair, zero, bad bytes", hex("616263a2e800ffffff"),
         "abc" + mark + QChar(0) + mark + mark + mark},
        {"8192 bytes ending in an unmapped pair", std::string(8190, 'L') + hex("a2e8"),
         QString(8190, QLatin1Char('L')) + mark},
        {"lead byte alone at the end", hex("6162c7"), "ab" + mark},
    };
}
