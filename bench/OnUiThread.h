#pragma once

#include <QMetaObject>
#include <QObject>

#include <type_traits>

// Runs `work` on the thread of `context` (the window thread) and waits for
// its result. Never call it from that thread itself.
template <typename Work>
auto OnUiThread(QObject *context, Work work)
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            context, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
