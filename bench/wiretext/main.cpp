// Times the CP949 boundary on text it can convert against text it cannot,
// side by side in one run: both directions must stay one pass over the input,
// so the ratios should stay near 1 however much of the input is bad.
#include "../../src/core/exchange/WireText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The median time of one call, in microseconds.
template <typename Call>
double medianMicros(Call call, int runs = 51)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

std::u16string repeated(std::u16string_view unit, int count)
{
    std::u16string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

std::string repeatedBytes(std::string_view unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

void row(const char *what, double mapped, double unmapped)
{
    std::printf("%-44s %10.1f %10.1f %8.2fx\n", what, mapped, unmapped, unmapped / mapped);
}

}  // namespace

int main()
{
    const WireText wire;
    const auto firstUse = Clock::now();
    wire.Encode(u"가");
    const double tableMs = std::chrono::duration<double, std::milli>(Clock::now() - firstUse).count();

    std::printf("CP949 boundary, median us per call   %10s %10s %9s\n", "Hangul", "bad", "bad/Hangul");
    const std::u16string hangul = repeated(u"한", 8192);
    const std::u16string marks = repeated(u"\uFFFD", 8192);
    row("encode 8,192 characters (bad: U+FFFD)", medianMicros([&] { wire.Encode(hangul); }),
        medianMicros([&] { wire.Encode(marks); }));
    const std::u16string hangul32k = repeated(u"한", 32768);
    const std::u16string emoji = repeated(u"😀", 32768);
    row("encode 32,768 characters (bad: U+1F600)", medianMicros([&] { wire.Encode(hangul32k); }),
        medianMicros([&] { wire.Encode(emoji); }));
    const std::string hangulBytes = repeatedBytes("\xc7\xd1", 4096);
    const std::string unmappedPairs = repeatedBytes("\xa2\xe8", 4096);
    row("decode 8,192 bytes (bad: A2 E8 pairs)", medianMicros([&] { wire.Decode(hangulBytes); }),
        medianMicros([&] { wire.Decode(unmappedPairs); }));
    const std::string badBytes(8192, '\xff');
    row("decode 8,192 bytes (bad: FF bytes)", medianMicros([&] { wire.Decode(hangulBytes); }),
        medianMicros([&] { wire.Decode(badBytes); }));
    std::printf("code page tables built on first use in %.1f ms\n", tableMs);
    return 0;
}
