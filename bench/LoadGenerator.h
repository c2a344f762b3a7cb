#pragma once

#include "Clock.h"
#include "Samples.h"

#include <cstddef>
#include <cstdint>

class Payloads;

// One client socket on 127.0.0.1 driving a server on a loopback port, in the
// three ways the table compares. Every phase is bounded in time and count.
class LoadGenerator {
public:
    struct Rate {
        long long answers = 0;
        double seconds = 0;
        long long stalls = 0;  // windows refilled after 100 ms without an answer
        double PerSecond() const { return seconds > 0 ? answers / seconds : 0; }
        void Add(const Rate &more)
        {
            answers += more.answers;
            seconds += more.seconds;
            stalls += more.stalls;
        }
    };
    struct PacedCount {
        long long sent = 0;
        long long answers = 0;  // in the run and in a short while after it
    };
    struct Flood {
        long long sent = 0;
        long long sendErrors = 0;
        long long answers = 0;  // answered while the flood lasted
        double seconds = 0;
        long long clientDrops = 0;  // answers our own socket had no room for
        double PerSecond() const { return seconds > 0 ? answers / seconds : 0; }
    };

    LoadGenerator(std::uint16_t targetPort, Payloads &payloads);
    ~LoadGenerator();
    LoadGenerator(const LoadGenerator &) = delete;
    LoadGenerator &operator=(const LoadGenerator &) = delete;

    // One datagram in flight: microseconds from send to answer.
    Samples RoundTrips(int count);
    // `window` datagrams outstanding at all times for `duration`.
    Rate InFlight(int window, BenchClock::duration duration);
    // Sends as fast as the socket takes datagrams for `duration`, while
    // another thread counts answers.
    Flood Pour(BenchClock::duration duration);
    // Datagrams sent at `perSecond` from `start` until `end`, sleeping in
    // between: one in flight while the server keeps up. The pace holds
    // whether or not answers come, as a device on the network keeps its
    // pace: an answer not there by the next send is counted when it comes,
    // up to 100 ms after `end`. A send the sender itself is late for is not
    // made up in a burst.
    PacedCount Paced(double perSecond, BenchClock::time_point start, BenchClock::time_point end);

    // The index of the last datagram sent, or -1.
    long long LastSent() const { return lastSent_; }
    // Takes answers still on their way until `quiet` passes without one.
    long long Drain(BenchClock::duration quiet);

private:
    bool send();
    bool receive(int timeoutMs);
    // Answers until `outstanding` have come or `until` has passed.
    long long awaitAnswers(long long outstanding, BenchClock::time_point until);
    std::uint16_t localPort() const;

    int fd_;
    std::uint16_t targetPort_;
    Payloads &payloads_;
    long long lastSent_ = -1;
};
