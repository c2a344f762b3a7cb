#include "FormUnderTest.h"

#include "Exposed.h"

#include "../tests/support/MemoText.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QPlainTextEdit &memo(const TForm1 &form, const char *name)
{
    auto *found = form.findChild<QPlainTextEdit *>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no ") + name);
    return *found;
}

}  // namespace

FormUnderTest::FormUnderTest()
    : form_(&boxes_),
      serverStarted_(boxes_.texts.isEmpty()),
      paints_(new PaintCounter(memo(form_, "Memo2").viewport()))
{
}

bool FormUnderTest::ShowAndWaitExposed()
{
    return ::ShowAndWaitExposed(form_);
}

QString FormUnderTest::Memo2Text() const
{
    return MemoText(memo(form_, "Memo2"));
}

QString FormUnderTest::Memo3Text() const
{
    return MemoText(memo(form_, "Memo3"));
}

double FormUnderTest::PressSend(QString &reply)
{
    auto *button = form_.findChild<QPushButton *>(QStringLiteral("Button1"));
    const qsizetype before = boxes_.texts.size();
    const auto pressed = BenchClock::now();
    button->click();
    // No new box by the time the click returned: the result is -1 and `reply` is left alone.
    if (boxes_.texts.size() == before)
        return -1;
    reply = boxes_.texts.back();
    return MicrosecondsBetween(pressed, boxes_.lastShownAt);
}
