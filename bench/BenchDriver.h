#pragma once

#include "BenchReport.h"
#include "Clock.h"

#include <cstdint>

class FormUnderTest;
class Payloads;
class QObject;

// Runs the phases one after the other, each first against the reference loop
// and then against the window, from a thread other than the window thread.
class BenchDriver {
public:
    enum class Sides { Both, ReferenceOnly, WindowOnly };

    BenchDriver(FormUnderTest &form, QObject *uiContext, std::uint16_t referencePort, Payloads &payloads,
                BenchClock::duration phase, Sides sides = Sides::Both);
    // Repeats the round trips (all phases when 1) `times` times, for profiling.
    void SetRoundTripTurns(int turns) { roundTripTurns_ = turns; }
    void SetRoundTripsOnly(bool only) { roundTripsOnly_ = only; }
    // A second reference loop whose thread stays on one CPU while the sender
    // stays on `senderCpu`: the bare loop without the scheduler's help of
    // running both ends on one CPU.
    void SetApartReference(std::uint16_t port, int senderCpu)
    {
        apartPort_ = port;
        apartSenderCpu_ = senderCpu;
    }
    void Run(BenchReport &report);

private:
    void roundTrips(BenchReport &report);
    void inFlight(BenchReport &report);
    void flood(BenchReport &report);
    void presses(BenchReport &report);
    bool memo2Shows(long long index);
    bool reference() const { return sides_ != Sides::WindowOnly; }
    bool window() const { return sides_ != Sides::ReferenceOnly; }

    FormUnderTest &form_;
    QObject *ui_;
    std::uint16_t referencePort_;
    Payloads &payloads_;
    BenchClock::duration phase_;
    Sides sides_;
    int roundTripTurns_ = 6;
    std::uint16_t apartPort_ = 0;
    int apartSenderCpu_ = -1;
    bool roundTripsOnly_ = false;
};
