/*
 * Exercises the toolkit pieces beneath the form: text boxes that take new text at the pace of the
 * screen, modal message boxes, and the hand-off of work from another thread to the window's
 * thread. Showing a message box blocks in an event loop of its own, so a timer started beforehand
 * finds the box, examines it and closes it. For a hand-off the waiting call sits on a second
 * thread while the test's thread runs the work. Text box tests set what MemoText reads at once
 * against the widget's document, which catches up from the event loop.
 */
#include "../support/EventWait.h"

#include "../support/MemoText.h"
#include "../support/QueuedWork.h"
#include "../../src/qt/ModalMessageBox.h"
#include "../../src/qt/PacedMemo.h"
#include "../../src/qt/TApplication.h"
#include "../../src/qt/UiSynchronizer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QAccessible>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <atomic>
#include <poll.h>
#include <future>
#include <thread>

namespace {

// Runs `inspect` on the modal box `show` opens, then confirms the box.
template <typename Box = QMessageBox, typename Show, typename Inspect>
void withModalBox(Show show, Inspect inspect)
{
    bool seen = false;
    QTimer poll;
    QDeadlineTimer limit(10'000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<Box *>(modal)) {
            // Set before inspecting, because an ASSERT that fails returns from `inspect` alone.
            // The box then still counts as seen and is still accepted below, so the test goes on.
            seen = true;
            inspect(*box);
            box->accept();
        } else if (modal && limit.hasExpired()) {
            modal->close();  // not the kind of box expected: fail, do not hang
        }
    });
    // The timer has to run before `show` is called, since that call returns only when the box has
    // been closed from within the timer's handler.
    poll.start(10);
    show();
    EXPECT_TRUE(seen);
}

}  // namespace

TEST(MemoText, ABoxShowsItsLinesAndReadsBackWithCrLf)
{
    QPlainTextEdit memo;
    SetMemoText(memo, QStringLiteral("첫째\n둘째\r셋째\r\n"));
    // Into the widget at the event loop's next turn, never while its caller runs.
    EXPECT_EQ(memo.document()->blockCount(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return !PacedMemo::Find(memo)->HasPending(); }));
    // LF, CR and CR LF each count as one break. Three breaks make four blocks, the last of them
    // empty.
    EXPECT_EQ(memo.document()->blockCount(), 4);
    EXPECT_EQ(memo.document()->findBlockByNumber(1).text(), QStringLiteral("둘째"));
    EXPECT_EQ(MemoText(memo), QStringLiteral("첫째\r\n둘째\r\n셋째\r\n"));

    // Markup stays text.
    SetMemoText(memo, QStringLiteral("<b>bold</b>&amp;"));
    // No event has been processed since the text was set, so this reads the pending text and not
    // what the widget shows.
    EXPECT_EQ(MemoText(memo), QStringLiteral("<b>bold</b>&amp;"));

    // The same text again leaves the box alone (its undo history, its caret).
    int revision = memo.document()->revision();
    // The document's revision rises with each change, so an equal number shows that the text was
    // not replaced by an identical one.
    SetMemoText(memo, QStringLiteral("<b>bold</b>&amp;"));
    EXPECT_EQ(memo.document()->revision(), revision);

    // So does it once the box shows the text, the same text coming again in
    // any line-break form: not replaced at once, nor a frame later.
    auto settled = [&] { return !PacedMemo::Find(memo)->HasPending(); };
    SetMemoText(memo, QStringLiteral("eins\r\nzwei\r\n"));
    ASSERT_TRUE(processEventsUntil([&] { return settled() && memo.toPlainText() == "eins\nzwei\n"; }));
    QTextCursor selection(memo.document());
    // The selection runs from 1 to 7, across the line break: "ins", the break and "zw". Replacing
    // the text would lose it, which makes it a second witness besides the revision.
    selection.setPosition(1);
    selection.setPosition(7, QTextCursor::KeepAnchor);
    memo.setTextCursor(selection);
    revision = memo.document()->revision();
    for (const char *same : {"eins\r\nzwei\r\n", "eins\nzwei\n", "eins\rzwei\r"}) {
        SCOPED_TRACE(same);
        SetMemoText(memo, QString::fromUtf8(same));
        // Waiting until nothing is pending also catches a replacement that was merely put off to a
        // later frame.
        EXPECT_TRUE(processEventsUntil(settled));
        EXPECT_EQ(memo.document()->revision(), revision);
        EXPECT_EQ(memo.textCursor().anchor(), 1);
        EXPECT_EQ(memo.textCursor().position(), 7);
    }
}

TEST(MemoText, ABoxReadsBackEveryEditMadeAfterItsLastReplacement)
{
    QPlainTextEdit memo;
    SetMemoText(memo, QStringLiteral("one\n"));
    ASSERT_TRUE(processEventsUntil([&] { return !PacedMemo::Find(memo)->HasPending(); }));
    ASSERT_EQ(MemoText(memo), QStringLiteral("one\r\n"));

    // The edits run in order on one box, each from the state the previous one left: undo needs the
    // typed text, and redo needs the undo.
    const std::pair<const char *, std::function<void()>> edits[] = {
        {"typed at the end",
         [&] {
             memo.moveCursor(QTextCursor::End);
             memo.insertPlainText(QStringLiteral("two"));
         }},
        {"undone", [&] { memo.undo(); }},
        {"redone", [&] { memo.redo(); }},
        {"replaced past the pacer", [&] { memo.setPlainText(QStringLiteral("셋\n넷")); }},
        {"a line removed",
         [&] {
             QTextCursor c(memo.document());
             c.select(QTextCursor::BlockUnderCursor);
             c.removeSelectedText();
         }},
        {"emptied", [&] { memo.clear(); }},
    };
    for (const auto &[what, edit] : edits) {
        SCOPED_TRACE(what);
        edit();
        // The expected value is taken from the widget itself, with each LF turned into CR LF. An
        // edit that bypasses the pacer must therefore show in MemoText without a new call to
        // SetMemoText.
        EXPECT_EQ(MemoText(memo), memo.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }
    EXPECT_EQ(MemoText(memo), QString());
}

TEST(TApplication, ExceptionsAreShownWithTheErrorIcon)
{
    withModalBox([] { TApplication::ShowException(std::runtime_error("bind failed")); },
                 [](QMessageBox &box) {
                     EXPECT_EQ(box.icon(), QMessageBox::Critical);
                     // The message passed in has no full stop; showing the exception adds one.
                     EXPECT_EQ(box.text(), "bind failed.");
                     EXPECT_EQ(box.windowTitle(), TApplication::Title());
                 });
}

// The one text of a message box, as a screen reader reads it.
QString boxText(QDialog &box)
{
    const auto labels = box.findChildren<QLabel *>();
    // Box tests find the text by looking for the one QLabel, so a second label, such as one for an
    // icon, would make that search ambiguous.
    EXPECT_EQ(labels.size(), 1);  // no icon beside it
    if (labels.size() != 1)
        return {};
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
    EXPECT_TRUE(labels[0]->pixmap().isNull());
    // The accessible name holds the text as it was given. The label's own text can contain extra
    // breaks where the box wrapped a long line.
    return QAccessible::queryAccessibleInterface(labels[0])->text(QAccessible::Name);
}

TEST(ModalMessageBox, ShowsPlainTextUpToTheFirstZeroWithOneOkButton)
{
    ModalMessageBox boxes;
    // The explicit length carries the string past its embedded zero: 14 characters, the zero and
    // one more character that must not appear. Built from the literal alone, the string would end
    // at the zero and the cut would go untested.
    withModalBox<QDialog>([&] { boxes.Show(std::u16string(u"<b>성공</b>\n둘째 줄\0숨김", 16)); },
                          [](QDialog &box) {
                              EXPECT_EQ(boxText(box), QStringLiteral("<b>성공</b>\n둘째 줄"));
                              EXPECT_EQ(box.findChild<QLabel *>()->text(), QStringLiteral("<b>성공</b>\n둘째 줄"));
                              const auto buttons = box.findChildren<QAbstractButton *>();
                              ASSERT_EQ(buttons.size(), 1);
                              auto *group = box.findChild<QDialogButtonBox *>();
                              ASSERT_NE(group, nullptr);
                              EXPECT_EQ(group->standardButtons(), QDialogButtonBox::Ok);
                              // OK focused, as a stock box opens.
                              QAbstractButton *ok = group->button(QDialogButtonBox::Ok);
                              // The focus can be checked only once the box is the active window,
                              // so this wait comes before the focus expectations.
                              EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
                              EXPECT_EQ(QApplication::focusWidget(), ok);
                              EXPECT_EQ(box.focusWidget(), ok);
                              EXPECT_TRUE(box.isModal());
                              EXPECT_EQ(box.windowTitle(), TApplication::Title());
                              // A screen reader reads the box by its text.
                              QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(&box);
                              EXPECT_EQ(dialog->role(), QAccessible::Dialog);
                              EXPECT_EQ(dialog->text(QAccessible::Description), QStringLiteral("<b>성공</b>\n둘째 줄"));
                              // A short text needs no scrolling.
                              EXPECT_FALSE(box.findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
                          });
}

TEST(ModalMessageBox, CtrlCCopiesTheWholeTextOrTheSelectedPartWithoutTheBreaksTheBoxAddsItself)
{
    const QString wide = QString(3000, QLatin1Char('x'));  // no blank: the box breaks it where it is full
    struct Case {
        const char *what;
        QString text;
        // Keys before Ctrl+C, from OK as the box opens; Tab brings the focus to the text.
        QList<QKeyCombination> keys;
        // The check tells a null string from an empty one: the default QString() is null and means
        // that the expected text is worked out from the label at run time.
        QString copied;  // empty: only the first of the lines the box made of `wide`
    } cases[] = {
        {"the success box, OK focused",
         QStringLiteral("송신을 성공했습니다\n응답 내용 : 응답 내용\r\n"),
         {},
         QStringLiteral("송신을 성공했습니다\n응답 내용 : 응답 내용\n")},
        {"up to the first zero, every break an LF",
         QString::fromUtf16(u"가\r나\r\n다\n라\0숨김", 10),
         {},
         QStringLiteral("가\n나\n다\n라")},
        {"a line the box wrapped is one line", wide + QStringLiteral("\r\n끝"), {}, wide + QStringLiteral("\n끝")},
        {"the text focused, nothing selected", QStringLiteral("가나\r\n다"), {Qt::Key_Tab}, QStringLiteral("가나\n다")},
        {"a part selected with the keyboard, a CR LF in it",
         QStringLiteral("가나다\r\n라마"),
         {Qt::Key_Tab, Qt::ControlModifier | Qt::Key_Home, Qt::ShiftModifier | Qt::Key_Right,
          Qt::ShiftModifier | Qt::Key_Right, Qt::ShiftModifier | Qt::Key_Right, Qt::ShiftModifier | Qt::Key_Right,
          Qt::ShiftModifier | Qt::Key_Right},
         QStringLiteral("가나다\n라")},
        {"the first line the box made, selected with the keyboard",
         wide,
         {Qt::Key_Tab, Qt::ControlModifier | Qt::Key_Home, Qt::ShiftModifier | Qt::Key_Down},
         QString()},
    };
    ModalMessageBox boxes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A known text in the clipboard makes a copy that did nothing visible, since otherwise the
        // result of the previous case could pass for this one.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        withModalBox<QDialog>([&] { boxes.Show(c.text.toStdU16String()); },
                              [&](QDialog &box) {
                                  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
                                  auto *label = box.findChild<QLabel *>();
                                  // Each key goes to whatever holds the focus at that moment, so
                                  // Tab moves the keys after it from OK to the text. In the
                                  // keyboard selection, five steps to the right cover three
                                  // syllables, the line break and one more syllable: CR LF counts
                                  // as one step.
                                  for (QKeyCombination key : c.keys)
                                      QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
                                  if (!c.keys.isEmpty()) {
                                      EXPECT_EQ(QApplication::focusWidget(), label);
                                  }
                                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
                                  // How many characters fit on a line depends on the font and the
                                  // screen, so the length is read from the first break in the
                                  // label. If that break comes after 500 characters, 500 x's are
                                  // expected, without the break.
                                  const QString want = c.copied.isNull()
                                                           ? wide.left(label->text().indexOf(QLatin1Char('\n')))
                                                           : c.copied;
                                  ASSERT_GT(want.size(), 0);
                                  EXPECT_EQ(QGuiApplication::clipboard()->text(), want);
                              });
    }
}

TEST(ModalMessageBox, TheTextsMenuCopiesItWithoutTheBreaksTheBoxAddsAndSelectsAllOfIt)
{
    const QString text = QString(3000, QLatin1Char('x')) + QStringLiteral("\r\n끝");  // wrapped by the box
    const QString copied = QString(3000, QLatin1Char('x')) + QStringLiteral("\n끝");
    ModalMessageBox boxes;
    // Runs `choose` on the menu a right click in the box's text opens, then closes the menu.
    const auto withMenu = [](QLabel &label, const std::function<void(QMenu &)> &choose) {
        bool seen = false;
        QTimer poll;
        QDeadlineTimer limit(10'000);
        // The menu runs an event loop of its own inside the sendEvent call below, so it can be
        // reached only from a timer that is already ticking.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // Stopped before the menu is used, so that choosing and closing happen once even
                // if events are processed meanwhile.
                poll.stop();
                seen = true;
                choose(*menu);
                menu->close();
            } else if (limit.hasExpired()) {
                poll.stop();
            }
        });
        poll.start(10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(&label, &click);
        EXPECT_TRUE(seen) << "no menu";
    };
    const auto action = [](QMenu &menu, int i) {
        const auto actions = menu.actions();
        // A menu with fewer entries gives null. The callers check for that, so a missing entry
        // shows as a failed comparison and not as a crash.
        return i < actions.size() ? actions[i] : nullptr;
    };
    withModalBox<QDialog>([&] { boxes.Show(text.toStdU16String()); },
                          [&](QDialog &box) {
                              ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
                              auto *label = box.findChild<QLabel *>();
                              // The text has a single LF of its own, so more than one proves that
                              // the box has wrapped it. Without that, the comparison with the
                              // unwrapped text would show nothing.
                              ASSERT_GT(label->text().count(QLatin1Char('\n')), 1);  // the box has wrapped it
                              QGuiApplication::clipboard()->setText(QStringLiteral("before"));
                              withMenu(*label, [&](QMenu &menu) {
                                  QStringList items;
                                  for (QAction *a : menu.actions())
                                      items << a->text();
                                  // The exact list also fixes the positions used below: 0 copies
                                  // and 1 selects everything.
                                  EXPECT_EQ(items, (QStringList{"&Copy\tCtrl+C", "Select All\tCtrl+A"}));
                                  if (QAction *copy = action(menu, 0))
                                      copy->trigger();
                              });
                              EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
                              withMenu(*label, [&](QMenu &menu) {
                                  if (QAction *all = action(menu, 1))
                                      all->trigger();
                              });
                              // The selection counts CR LF as one character, so it is shorter than
                              // the label's text by the number of such pairs, which is one here.
                              EXPECT_EQ(label->selectedText().size(),
                                        label->text().size() - label->text().count(QLatin1String("\r\n")));
                              QGuiApplication::clipboard()->setText(QStringLiteral("before"));
                              ASSERT_NE(QApplication::focusWidget(), nullptr);
                              // With everything selected the copy covers the wrapped lines as
                              // well, and the breaks added by the box must again be missing from
                              // it.
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
                              EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
                          });
}

TEST(ModalMessageBox, TheTextTakesTheFocusOnlyByTabAndEnterAndEscStillCloseTheBox)
{
    ModalMessageBox boxes;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool pressed = false, hung = false;
        QTimer poll, fallback;
        fallback.setSingleShot(true);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Until the box is active the keys and the focus would go elsewhere, so the timer
            // simply tries again at its next tick.
            if (!box || !box->isActiveWindow())
                return;
            // The steps below must run once only; a further tick would click and press Tab again
            // in a box that is about to close.
            poll.stop();
            auto *label = box->findChild<QLabel *>();
            QAbstractButton *ok = box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            EXPECT_EQ(QApplication::focusWidget(), ok);
            // A click selects in the text and leaves OK focused.
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
            EXPECT_EQ(QApplication::focusWidget(), ok);
            QTest::keyClick(ok, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), label);
            // The key goes to the text and not to OK, so it shows that the box still reacts to
            // Enter and Esc after the focus has moved.
            QTest::keyClick(QApplication::focusWidget(), key);
            pressed = true;
            // Enter clicks OK a moment later, as a click is shown; the box
            // must be gone by this bound, or it is closed here and fails.
            QObject::connect(&fallback, &QTimer::timeout, box, [&hung, box] {
                // The box is the context object of this connection, so Qt drops the connection
                // together with the box and the captured pointer is not used after the box is
                // gone.
                hung = true;
                box->reject();
            });
            fallback.start(10'000);
        });
        poll.start(10);
        boxes.Show(u"송신을 성공했습니다\n응답 내용 : ");
        // Without this, a box that closed by itself before the key was sent would pass as closed
        // by the key.
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(hung) << "key " << key << " left the box open";
    }
}

namespace {

// A style that gives dialog buttons icons, as some desktops' styles do.
class ButtonIconsStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the style it is given. Everything except the one hint below is
    // left to Fusion.
    ButtonIconsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        // A non-zero value asks button boxes to put the standard icons on their buttons; other
        // hints go on to the base style.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

TEST(ModalMessageBox, ItsOkButtonIsPlainWhereTheStyleGivesDialogButtonsIcons)
{
    // The name is kept and not the pointer, because setStyle() deletes the previous style when the
    // application owns it.
    const QString before = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconsStyle);
    // This makes sure that an ordinary button box really gets an icon under this style. If it did
    // not, the check on the message box would pass without testing anything.
    ASSERT_FALSE(QDialogButtonBox(QDialogButtonBox::Ok).button(QDialogButtonBox::Ok)->icon().isNull());
    ModalMessageBox boxes;
    withModalBox<QDialog>([&] { boxes.Show(u"송신을 실패했습니다"); },
                          [](QDialog &box) {
                              EXPECT_TRUE(
                                  box.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->icon().isNull());
                          });
    // The style belongs to the whole application, so it has to be put back for the tests that run
    // later in the same process.
    QApplication::setStyle(before);
}

TEST(ModalMessageBox, ABoxBelongsToItsOwnerOnceTheOwnerIsShownAndStandsAloneBefore)
{
    QWidget form;
    ModalMessageBox boxes(&form);
    // The same checks serve two situations that have to look alike: an owner that exists but has
    // not been shown yet, and no owner at all.
    auto inspectAlone = [](QDialog &box) {
        EXPECT_EQ(box.parentWidget(), nullptr);
        EXPECT_EQ(box.windowHandle()->transientParent(), nullptr);
        // An ordinary window, as the program's only one: it can be minimised and found again.
        EXPECT_EQ(box.windowType(), Qt::Window);
        EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    };
    withModalBox<QDialog>([&] { boxes.Show(u"서버 실행 오류"); }, inspectAlone);
    ModalMessageBox ownerless;
    withModalBox<QDialog>([&] { ownerless.Show(u"서버 실행 오류"); }, inspectAlone);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // This is the same object that stood alone above. The owner's visibility is therefore looked
    // at for each Show and not fixed when the object is constructed.
    withModalBox<QDialog>([&] { boxes.Show(u"송신을 실패했습니다"); },
                          [&](QDialog &box) {
                              EXPECT_EQ(box.parentWidget(), &form);
                              EXPECT_EQ(box.windowHandle()->transientParent(), form.windowHandle());
                              EXPECT_EQ(box.windowType(), Qt::Dialog);
                              // Minimised with its owner only.
                              EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
                              EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
                          });
}

namespace {

// Hands `work` over and waits for it, as the listener does.
bool synchronize(IdSynchronizer &sync, std::function<void()> work, std::stop_token stop)
{
    // Await blocks the calling thread until the work has run or the stop token ends the wait. It
    // gives true for work that was done, false for work withdrawn, and passes on what the work
    // throws.
    auto handOff = QueueWork(sync, std::move(work));
    return sync.Await(*handOff, stop);
}

}  // namespace

TEST(ModalMessageBox, IsCentredAndHandOffsRunWhileItIsOpen)
{
    ModalMessageBox boxes;
    UiSynchronizer sync;
    std::stop_source stop;
    std::atomic<bool> ran = false;
    bool ranWhileOpen = false;
    // Starts far outside the allowed distance, so the test fails if the box was never found and
    // measured.
    QPoint offCentre(-1000, -1000);
    std::future<bool> caller;
    QTimer poll;
    QDeadlineTimer limit(10'000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The future becomes valid with the first tick that finds the box, which limits both the
        // measurement and the hand-off to one time.
        if (!caller.valid()) {
            offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
            // The wait needs a thread of its own. On the window's thread it would block the event
            // loop that has to run the work.
            caller = std::async(std::launch::async, [&] {
                return synchronize(
                    sync, [&] { ran = true; }, stop.get_token());
            });
        }
        // The box stays open until the work has run, so success can only come from the box's own
        // event loop. The limit closes it if that never happens.
        if (ran || limit.hasExpired()) {
            ranWhileOpen = ran;
            box->accept();
        }
    });
    poll.start(10);
    boxes.Show(u"송신을 실패했습니다");
    EXPECT_TRUE(ranWhileOpen);
    // If the work never ran, the second thread would still be waiting and get() would block for
    // good. The stop request is set first, so that the woken waiter finds it.
    stop.request_stop();
    sync.WakeWaiters();
    EXPECT_TRUE(caller.get());
    // Centred up to half of the frame room it keeps while no window of the
    // program shows its real frame.
    EXPECT_LE(std::abs(offCentre.x()), 8) << offCentre.x();
    EXPECT_LE(std::abs(offCentre.y()), 20) << offCentre.y();
}

TEST(ModalMessageBox, ALongTextStaysOnScreenWrappedAndScrollsWithTheButtonInView)
{
    // The rows vary the flags independently: 600 Hangul syllables wrap yet need no scroll bar,
    // while 400 short lines need one without being wrapped.
    struct Case {
        const char *what;
        QString text;
        bool wraps;
        bool breaksOnlyAtBlanks;
        bool scrolls;
    } cases[] = {
        {"8000 bytes of words", QString("word ").repeated(1600), true, true, true},
        {"8192 bytes without a blank", QString(8192, QLatin1Char('x')), true, false, true},
        {"one long line of Hangul", QStringLiteral("응답").repeated(300), true, false, false},
        {"many short lines", QString("line\r\n").repeated(400), false, true, true},
    };
    ModalMessageBox boxes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        withModalBox<QDialog>(
            [&] { boxes.Show(c.text.toStdU16String()); },
            [&](QDialog &box) {
                QRect area = box.screen()->availableGeometry();
                EXPECT_TRUE(area.contains(box.frameGeometry()))
                    << "box " << box.frameGeometry().width() << "x" << box.frameGeometry().height();
                EXPECT_EQ(boxText(box), c.text);

                // Every character is shown; breaks only where a line is full.
                auto *label = box.findChild<QLabel *>();
                const QString shown = label->text();
                // Removing every LF from both sides leaves the characters themselves, CR included,
                // so a character lost or added by the wrapping shows up.
                EXPECT_EQ(QString(shown).remove('\n'), QString(c.text).remove('\n'));
                const QStringList lines = shown.split('\n');
                // Text with n line feeds has n + 1 lines of its own, 401 for the 400 short ones.
                // More lines than that mean the box has added breaks.
                EXPECT_EQ(lines.size() > c.text.count('\n') + 1, c.wraps);
                for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                    // A line that still ends in CR was ended by the text's own break. The others
                    // were broken by the box and must end in the blank at which it broke them.
                    if (c.breaksOnlyAtBlanks && !lines[i].endsWith('\r')) {
                        EXPECT_TRUE(lines[i].endsWith(' ')) << "line " << i << ": " << lines[i].toStdString();
                    }
                    // Blanks and CR at the ends are left out of the measurement, as they may reach
                    // past the edge without hiding a visible character.
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(lines[i].trimmed()), label->width());
                }

                // The text scrolls inside the box; the button is in view.
                auto *scroll = box.findChild<QScrollArea *>();
                QScrollBar *bar = scroll->verticalScrollBar();
                EXPECT_EQ(bar->isVisible(), c.scrolls);
                // Together with the next line this allows the viewport at most one pixel beyond
                // the label, so the text needs no sideways scrolling and leaves no gap.
                EXPECT_LE(scroll->viewport()->width(), label->width() + 1);
                EXPECT_GE(scroll->viewport()->width(), label->width());
                if (c.scrolls) {
                    EXPECT_GT(bar->maximum(), 0);
                    bar->setValue(bar->maximum());
                    // At the end of the scroll range the label's lower edge must meet the
                    // viewport's lower edge; anything else would cut off the last line or leave
                    // space after it.
                    EXPECT_EQ(label->mapTo(scroll->viewport(), QPoint(0, label->height())).y(),
                              scroll->viewport()->height());
                }
                QAbstractButton *ok = box.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                ASSERT_NE(ok, nullptr);
                EXPECT_TRUE(ok->isVisible());
                EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint()), ok->size())));
                EXPECT_TRUE(area.contains(QRect(ok->mapToGlobal(QPoint()), ok->size())));
            });
    }
}

TEST(UiSynchronizer, WorkRunsOnTheWindowThreadAndTheCallerWaitsForIt)
{
    UiSynchronizer sync;
    std::atomic<bool> ran = false;
    std::thread::id ranOn;
    std::stop_source stop;
    // The call has to come from another thread, because this one must stay free to process the
    // events through which the work runs.
    auto caller = std::async(std::launch::async, [&] {
        bool done = synchronize(
            sync,
            [&] {
                ranOn = std::this_thread::get_id();
                ran = true;
            },
            stop.get_token());
        // The work has finished by the time Synchronize returns.
        return done && ran.load();
    });
    ASSERT_TRUE(processEventsUntil([&] { return ran.load(); }));
    EXPECT_TRUE(caller.get());
    // The test's own thread stands for the window's thread here, as it is the one that ran the
    // events.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(UiSynchronizer, WhatEscapesTheWorkReachesTheCaller)
{
    UiSynchronizer sync;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        synchronize(
            sync, [] { throw std::runtime_error("handler failed"); }, stop.get_token());
    });
    ASSERT_TRUE(
        processEventsUntil([&] { return caller.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // The exception crosses two borders: from the work on this thread to the waiting caller, and
    // from there through the future back to the test.
    EXPECT_THROW(caller.get(), std::runtime_error);
}

TEST(UiSynchronizer, AStoppedCallerWithdrawsWorkThatHasNotStarted)
{
    UiSynchronizer sync;
    std::atomic<bool> ran = false;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        return synchronize(
            sync, [&] { ran = true; }, stop.get_token());
    });

    // Wait, without processing events, until the hand-off is pending.
    pollfd p{sync.Handle(), POLLIN, 0};
    // The handle becomes readable once work is queued. Reaching this point without processing
    // events leaves the work pending, which is the state that the stop has to meet.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    // The order matters: a waiter woken before the stop was requested would find nothing changed
    // and could go back to waiting.
    stop.request_stop();
    sync.WakeWaiters();
    ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(caller.get());

    // Runs whatever is still queued on this thread; withdrawn work must no longer be among it.
    sync.RunPending();
    EXPECT_FALSE(ran);
    // The token has already been stopped, so this call has to return false by itself. It is made
    // on the window's thread, where nothing else could run the work while it waits.
    EXPECT_FALSE(synchronize(
        sync, [&] { ran = true; }, stop.get_token()));
    EXPECT_FALSE(ran);
}

TEST(MemoText, ABurstOfReplacementsReadsBackTheLatestAtOnceAndShowsItWithinFrames)
{
    QPlainTextEdit memo;
    int contentChanges = 0;
    // Counts the changes that really reach the widget's document, as opposed to the texts handed
    // over.
    QObject::connect(memo.document(), &QTextDocument::contentsChange, [&] { ++contentChanges; });
    // The loop never processes events, so the 200 texts arrive faster than the box can show them.
    // Each must still read back at once, with its LF as CR LF.
    for (int i = 0; i < 200; ++i) {
        SetMemoText(memo, QStringLiteral("datagram %1\n").arg(i));
        ASSERT_EQ(MemoText(memo), QStringLiteral("datagram %1\r\n").arg(i));
    }
    // The widget is paced to the screen, not to the datagrams, and catches up.
    EXPECT_LT(contentChanges, 50);
    // Texts in between may be skipped, but the last one must reach the widget once events are
    // processed.
    EXPECT_TRUE(processEventsUntil([&] { return memo.toPlainText() == QStringLiteral("datagram 199\n"); }));
}
