#pragma once

// The system's own CP949 converter (glibc's iconv, or Windows' code page
// 949), strict and over a whole input at once, for holding our own boundary
// against it. It answers nothing when it refuses any part of the input.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

class SystemCp949 {
public:
#ifdef _WIN32
    SystemCp949()
    {
        if (!::IsValidCodePage(CodePage))
            throw std::runtime_error("the system has no CP949 converter");
    }

    std::optional<std::u16string> Decode(std::string_view bytes)
    {
        if (bytes.empty())
            return std::u16string();
        const int size = static_cast<int>(bytes.size());
        std::wstring out(bytes.size(), L'\0');
        const int got = ::MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes.data(), size, out.data(), size);
        if (got <= 0)
            return std::nullopt;
        return std::u16string(out.begin(), out.begin() + got);
    }

    std::optional<std::string> Encode(std::u16string_view text)
    {
        if (text.empty())
            return std::string();
        const std::wstring in(text.begin(), text.end());
        const int size = static_cast<int>(text.size());
        std::string out(text.size() * 2, '\0');
        BOOL usedDefault = FALSE;
        const int got = ::WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, in.data(), size, out.data(), size * 2,
                                              nullptr, &usedDefault);
        if (got <= 0 || usedDefault)
            return std::nullopt;
        out.resize(static_cast<std::size_t>(got));
        return out;
    }

private:
    static constexpr UINT CodePage = 949;
#else
    SystemCp949() : toText_(::iconv_open("UTF-16LE", "CP949")), toWire_(::iconv_open("CP949", "UTF-16LE"))
    {
        if (toText_ == Closed || toWire_ == Closed) {
            close();
            throw std::runtime_error("the system has no CP949 converter");
        }
    }
    ~SystemCp949()
    {
        close();
    }
    SystemCp949(const SystemCp949 &) = delete;
    SystemCp949 &operator=(const SystemCp949 &) = delete;

    std::optional<std::u16string> Decode(std::string_view bytes)
    {
        const std::optional<std::string> out = convert(toText_, bytes, bytes.size() * 2);
        if (!out)
            return std::nullopt;
        std::u16string text(out->size() / 2, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>((*out)[2 * i])
                                            | static_cast<unsigned char>((*out)[2 * i + 1]) << 8);
        return text;
    }

    std::optional<std::string> Encode(std::u16string_view text)
    {
        std::string utf16(text.size() * 2, '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            utf16[2 * i] = static_cast<char>(text[i] & 0xFF);
            utf16[2 * i + 1] = static_cast<char>(text[i] >> 8);
        }
        return convert(toWire_, utf16, text.size() * 2);
    }

private:
    static inline const iconv_t Closed = reinterpret_cast<iconv_t>(-1);

    void close()
    {
        if (toText_ != Closed)
            ::iconv_close(toText_);
        if (toWire_ != Closed)
            ::iconv_close(toWire_);
    }

    static std::optional<std::string> convert(iconv_t cd, std::string_view in, std::size_t room)
    {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string out(room + 8, '\0');
        char *inPtr = const_cast<char *>(in.data());
        size_t inLeft = in.size();
        char *outPtr = out.data();
        size_t outLeft = out.size();
        // A converter that stops short of the end has refused what is left.
        if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0
            || ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

    iconv_t toText_;
    iconv_t toWire_;
#endif
};
