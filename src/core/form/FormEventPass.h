#pragma once

#include "../exchange/EventPass.h"

class WindowHandOff;

// The window's event pass: one pass over pending window events and
// hand-offs. Inside the send button's reply wait (a hand-off serviced from
// the wait) only events that are not input are processed, so the user
// cannot start a second send inside the first.
class FormEventPass : public EventPass {
public:
    // The toolkit's own pass, with or without keyboard and mouse input.
    using Pass = void (*)(bool withInput);

    FormEventPass(Pass pass, const WindowHandOff &handOff) : pass_(pass), handOff_(handOff) {}
    void ProcessMessages() override;

private:
    Pass pass_;
    const WindowHandOff &handOff_;
};
