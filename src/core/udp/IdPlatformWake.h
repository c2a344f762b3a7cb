#pragma once

#include "IdPlatform.h"

// The wake-up: a handle that waits in IdPoll beside the sockets. An eventfd
// on Linux; on Windows a loopback datagram socket connected to itself, which
// takes datagrams from itself only.
IdNativeSocket IdOpenWake();
void IdSignalWake(IdNativeSocket s);
// Clears every signal given so far; returns whether there was any.
bool IdDrainWake(IdNativeSocket s);
