#pragma once

// The system's CP949 converter (glibc iconv, or Windows' code page 949),
// asked about one two-byte character at a time. Only the code-page table is
// built with it.
class Cp949Converter {
public:
    Cp949Converter();
    // Defined with the platform: glibc's closes the converter.
    ~Cp949Converter();  // NOLINT(performance-trivially-destructible)
    Cp949Converter(const Cp949Converter &) = delete;
    Cp949Converter &operator=(const Cp949Converter &) = delete;

    // The one UTF-16 unit the system gives for exactly these two bytes, or
    // 0 when it gives an error, nothing, or more than one unit.
    char16_t DecodePair(unsigned char lead, unsigned char trail);

private:
    void *handle_;
};
