#pragma once

#include "Wine.h"

// Whether a datagram leaves from the local address its sender asks for
// (in_pktinfo). Linux and Windows send from it; Wine drops the control data
// of WSASendMsg, and sends every loopback datagram from 127.0.0.1.
inline bool SystemSendsFromTheAddressAsked()
{
    return !RunningUnderWine();
}
