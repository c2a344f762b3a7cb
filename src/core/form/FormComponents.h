#pragma once

#include "FormEventPass.h"
#include "FormStartup.h"

#include "../exchange/Notice.h"
#include "../exchange/ReceiveAndAnswer.h"
#include "../exchange/SendAndAwait.h"
#include "../exchange/UdpBindingPeer.h"
#include "../exchange/UdpClientEndpoint.h"
#include "../udp/IdMemoryStream.h"
#include "../udp/IdUDPClient.h"
#include "../udp/IdUDPServer.h"

#include <exception>
#include <utility>

class TextBox;

// What the program's one window owns besides its controls, the same under
// either toolkit: the sink of its message boxes (`Boxes`), the hand-off to
// the window thread (`Synchronizer`, the toolkit's own), the event pass, the
// two exchange steps and the two components, wired as the form wires them.
// The window keeps its handlers and forwards them here: FormCreate to
// Start, Button1Click to Send, IdUDPServer1UDPRead to Answer.
//
// The order of the members is the shutdown order, once the window has let
// its controls go (after which no event is processed, so no read handler can
// reach them): the server first, which withdraws any pending hand-off and
// joins its listener, then the client's socket, then what the two used.
template <typename Synchronizer, typename Boxes>
class FormComponents {
public:
    // The form's message boxes go to `notice`, or when it is null to a
    // `Boxes` made of `boxArgs`.
    template <typename... BoxArgs>
    explicit FormComponents(FormEventPass::Pass pass, Notice *notice, BoxArgs &&...boxArgs)
        : screenBoxes_(std::forward<BoxArgs>(boxArgs)...),
          boxes_(notice ? *notice : screenBoxes_),
          events_(pass, synchronizer_),
          sendAndAwait_(events_, boxes_),
          receiveAndAnswer_(events_),
          IdUDPServer1(synchronizer_)
    {
    }
    FormComponents(const FormComponents &) = delete;
    FormComponents &operator=(const FormComponents &) = delete;

    // Sends the server's reads to `form`'s read handler and runs its creation
    // step; what the step throws is shown by `showException`.
    template <typename Form>
    void Create(Form &form, void (*showException)(const std::exception &))
    {
        IdUDPServer1.OnUDPRead = [&form](TIdUDPServer *sender, IdMemoryStream &data, TIdSocketHandle &binding) {
            form.IdUDPServer1UDPRead(sender, data, binding);
        };
        try {
            form.FormCreate(&form);
        } catch (const std::exception &error) {
            showException(error);
        }
    }

    // The creation step (FormStartup).
    void Start(const TextBox &targetHost, const TextBox &targetPort, const TextBox &serverPort)
    {
        FormStartup::Run(targetHost, targetPort, serverPort, IdUDPClient1, IdUDPServer1, boxes_);
    }

    // A press of the send button: `source` to the target, the reply awaited.
    void Send(const TextBox &source)
    {
        UdpClientEndpoint client(IdUDPClient1, &synchronizer_);
        sendAndAwait_.Run(source, client);
    }

    // A datagram the server read: shown in `shown`, answered with `response`.
    void Answer(IdMemoryStream &data, TIdSocketHandle &binding, TextBox &shown, const TextBox &response)
    {
        UdpBindingPeer sender(binding);
        receiveAndAnswer_.Run(data.ReadRemainingInPlace(), shown, response, sender);
    }

    Boxes &ScreenBoxes() { return screenBoxes_; }

private:
    Boxes screenBoxes_;
    Notice &boxes_;
    Synchronizer synchronizer_;
    FormEventPass events_;
    SendAndAwait sendAndAwait_;
    ReceiveAndAnswer receiveAndAnswer_;

public:
    TIdUDPClient IdUDPClient1;
    TIdUDPServer IdUDPServer1;
};
