#include "MinimalWindow.h"

#include "Exposed.h"
#include "LoopbackServer.h"

#include "../src/core/exchange/WireText.h"
#include "../src/core/exchange/ZeroTerminated.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <string_view>

MinimalWindow::MinimalWindow(std::string answer)
    : answer_(std::move(answer)),
      box_(new QPlainTextEdit(&window_)),
      server_(handOff_)
{
    window_.setWindowTitle(QStringLiteral("minimal window"));
    box_->setGeometry(8, 8, 304, 104);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double hz = screen ? screen->refreshRate() : 0;
    frame_.setInterval(hz > 0 ? static_cast<int>(std::ceil(1000.0 / hz)) : 16);
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame_, &QTimer::timeout, &window_, [this] { showLatest(); });
    server_.OnUDPRead = [this](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &binding) { read(data, binding); };
    port_ = StartOnLoopback(server_, threads_);
}

bool MinimalWindow::ShowAndWaitExposed()
{
    // The top left corner; the tool's window is centred on the screen.
    window_.setGeometry(0, 0, 320, 120);
    return ::ShowAndWaitExposed(window_);
}

QString MinimalWindow::BoxText() const
{
    return box_->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MinimalWindow::read(IdMemoryStream &data, TIdSocketHandle &binding)
{
    if (data.Size() < 3)
        return;
    latest_ = QString::fromStdU16String(WireText::Decode(UpToFirstZero(std::string_view(data.Memory(), data.Size()))));
    // A running timer is left alone; restarting it per datagram would put the showing off for as
    // long as they kept coming.
    if (!frame_.isActive())
        frame_.start();
    binding.SendToPeer(answer_.data(), answer_.size());
    QCoreApplication::processEvents();
}

void MinimalWindow::showLatest()
{
    box_->setPlainText(QString(latest_).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}
