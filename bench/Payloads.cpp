/*
 * Writes an index as seven digits, modulo ten million, so a datagram and its shown text carry the
 * same number.
 */
#include "Payloads.h"

#include <cstdio>

namespace {

std::string number(std::size_t index)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07zu", index % 10000000);
    return digits;
}

}  // namespace

std::string Payloads::Bytes(std::size_t index) const
{
    return prefix_ + number(index) + "\r\n";
}

QString Payloads::Shown(std::size_t index)
{
    return QStringLiteral("송신 내용 ") + QString::fromStdString(number(index)) + QStringLiteral("\r\n");
}
