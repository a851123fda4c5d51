#pragma once

#include <functional>
#include <memory>

// Work run once a second on the message thread for an owner that a host may destroy on a thread of
// its choosing: destruction waits for a sweep under way, and no sweep starts afterwards. With no
// message loop (a command-line host, a test) nothing runs.
class MessageThreadSweep
{
public:
    explicit MessageThreadSweep (std::function<void()> work);
    ~MessageThreadSweep();

    MessageThreadSweep (const MessageThreadSweep&) = delete;
    MessageThreadSweep& operator= (const MessageThreadSweep&) = delete;

private:
    struct Target;
    struct Ticker;
    std::shared_ptr<Target> target;
    std::unique_ptr<Ticker> ticker;
};
