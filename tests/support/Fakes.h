#pragma once

#include "../../src/exchange/EventPass.h"
#include "../../src/exchange/Notice.h"
#include "../../src/exchange/TextBox.h"

#include <QStringList>

#include <atomic>
#include <mutex>

// A text box that remembers every replacement; safe to read from the test
// thread while a listener thread writes.
class RecordingTextBox : public TextBox {
public:
    explicit RecordingTextBox(QString text = {}) : text_(std::move(text)) {}
    QString Text() const override
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void SetText(const QString &text) override
    {
        std::lock_guard lock(mutex_);
        text_ = text;
        writes_.append(text);
    }
    QStringList Writes() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    mutable std::mutex mutex_;
    QString text_;
    QStringList writes_;
};

class CountingEventPass : public EventPass {
public:
    void ProcessMessages() override { ++passes; }
    std::atomic<int> passes{0};
};

class RecordingNotice : public Notice {
public:
    void Show(const QString &text) override { shown.append(text); }
    QStringList shown;
};
