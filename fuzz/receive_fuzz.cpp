// One datagram through the server's receive step, laid out as the listener
// lays it out (a reused 8192-byte stream), and once more in a buffer of its
// exact size so that any read past its end is caught.
#include "../src/core/exchange/AnswerEndpoint.h"
#include "../src/core/exchange/EventPass.h"
#include "../src/core/exchange/ReceiveAndAnswer.h"
#include "../src/core/exchange/TextBox.h"
#include "../src/core/udp/IdMemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

class Box : public TextBox {
public:
    explicit Box(std::u16string text = {}) : text_(std::move(text)) {}
    std::u16string Text() const override { return text_; }
    void SetText(const std::u16string &text) override
    {
        text_ = text;
        ++writes;
    }
    int writes = 0;

private:
    std::u16string text_;
};

class Sender : public AnswerEndpoint {
public:
    void Answer(const std::string &bytes) override { answers.push_back(bytes); }
    std::vector<std::string> answers;
};

class Passes : public EventPass {
public:
    void ProcessMessages() override {}
};

void receive(std::string_view datagram)
{
    Passes events;
    ReceiveAndAnswer step(events);
    Box shown(u"수신 내용\r\n");
    const Box response(u"응답 내용\r\n");
    Sender sender;
    step.Run(datagram, shown, response, sender);

    if (datagram.size() < ReceiveAndAnswer::MinimumLength) {
        require(shown.writes == 0 && sender.answers.empty());
        return;
    }
    require(shown.writes == 1);
    require(shown.Text().size() <= datagram.size());
    require(shown.Text().find(u'\0') == std::u16string::npos);
    require(sender.answers.size() == 1);
    require(sender.answers[0] == "\xc0\xc0\xb4\xe4 \xb3\xbb\xbf\xeb\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 8192)
        return 0;
    static IdMemoryStream stream;
    stream.SetSize(8192);
    std::memcpy(stream.Memory(), data, size);
    stream.SetSize(size);
    stream.SetPosition(0);
    receive(std::string_view(stream.Memory() + stream.Position(), stream.Size() - stream.Position()));

    // libFuzzer's own buffer is exactly the input's size.
    receive(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
