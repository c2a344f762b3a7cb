#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>

// Counts the paint events a widget receives, to tell how often the screen
// is really redrawn under load.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject *watched) : QObject(watched) { watched->installEventFilter(this); }
    long long Count() const { return count_.load(std::memory_order_relaxed); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            count_.fetch_add(1, std::memory_order_relaxed);
        return QObject::eventFilter(watched, event);
    }

private:
    std::atomic<long long> count_{0};
};
