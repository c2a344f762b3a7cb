#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The listener's receive buffer: sized to the buffer size before each
// receive, then to the datagram's length. Its storage is reused and only
// ever grows; growing the size again does not clear what a receive is about
// to overwrite anyway.
class IdMemoryStream {
public:
    void SetSize(std::size_t size)
    {
        if (size > storage_.size())
            storage_.resize(size);
        size_ = size;
        position_ = std::min(position_, size);
    }
    std::size_t Size() const { return size_; }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = std::min(position, size_); }
    char *Memory() { return storage_.data(); }
    const char *Memory() const { return storage_.data(); }

    // Reads everything from the current position on.
    std::string ReadRemaining() { return std::string(ReadRemainingInPlace()); }
    // The same without a copy: valid until the stream changes.
    std::string_view ReadRemainingInPlace()
    {
        std::string_view out(storage_.data() + position_, size_ - position_);
        position_ = size_;
        return out;
    }

private:
    std::vector<char> storage_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};
