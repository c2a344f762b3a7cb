#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <string>

// Numbered datagrams, so every one differs from the one before and the text
// box has to take each of them: CP949 "송신 내용 0000042" + CR LF.
class Payloads {
public:
    explicit Payloads(std::string cp949Prefix) : prefix_(std::move(cp949Prefix)) {}

    std::size_t Next() { return next_.fetch_add(1, std::memory_order_relaxed); }
    std::string Bytes(std::size_t index) const;
    // What the server's text box reads back once it has shown datagram `index`.
    static QString Shown(std::size_t index);

private:
    std::string prefix_;
    std::atomic<std::size_t> next_{0};
};
