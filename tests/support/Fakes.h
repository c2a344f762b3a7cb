#pragma once

#include "../../src/core/exchange/EventPass.h"
#include "../../src/core/exchange/Notice.h"
#include "../../src/core/exchange/TextBox.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// A text box that remembers every replacement; safe to read from the test
// thread while a listener thread writes.
class RecordingTextBox : public TextBox {
public:
    explicit RecordingTextBox(std::u16string text = {}) : text_(std::move(text)) {}
    std::u16string Text() const override
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void SetText(const std::u16string &text) override
    {
        {
            std::lock_guard lock(mutex_);
            text_ = text;
            writes_.push_back(text);
        }
        changed_.notify_all();
    }
    // Whether there have been `count` replacements, waiting five seconds at most.
    bool WaitForWrites(std::size_t count) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return writes_.size() >= count; });
    }
    std::vector<std::u16string> Writes() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::u16string text_;
    std::vector<std::u16string> writes_;
};

class CountingEventPass : public EventPass {
public:
    void ProcessMessages() override { ++passes; }
    std::atomic<int> passes{0};
};

class RecordingNotice : public Notice {
public:
    void Show(const std::u16string &text) override { shown.push_back(text); }
    std::vector<std::u16string> shown;
};
