#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// The listener's receive buffer: sized to the buffer size before each
// receive, then to the datagram's length. Its storage is reused.
class IdMemoryStream {
public:
    void SetSize(std::size_t size) { bytes_.resize(size); position_ = std::min(position_, size); }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = std::min(position, bytes_.size()); }
    char *Memory() { return bytes_.data(); }
    const char *Memory() const { return bytes_.data(); }

    // Reads everything from the current position on.
    std::string ReadRemaining()
    {
        std::string out(bytes_.data() + position_, bytes_.size() - position_);
        position_ = bytes_.size();
        return out;
    }

private:
    std::vector<char> bytes_;
    std::size_t position_ = 0;
};
