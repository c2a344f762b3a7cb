/*
 * Drives a real TForm1 and the UDP server inside it through loopback sockets, checking layout,
 * keyboard, accessibility, text on the wire and shutdown. A test builds the form itself, after any
 * preparation such as occupying the port, and hands it a RecordingBoxes that collects message
 * texts where a modal box would stop the run. Datagrams go from a LoopbackPeer to the server, the
 * event loop runs until Memo2 shows the text, and then the answer is read from the peer. The tests
 * share one fixed port, so a form has to release it before the next test builds its own.
 */
#include "../support/EventWait.h"
#include "../support/HostileCp949.h"
#include "../support/LoopbackPeer.h"
#include "../support/MainIcon.h"
#include "../support/RecordingBoxes.h"

#include "../../src/qt/Unit1.h"
#include "../support/MemoText.h"
#include "../../src/qt/MemoBox.h"
#include "../../src/core/exchange/WireText.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// This is the number Edit3 starts with, so the server can be reached without touching the form's
// fields first.
constexpr std::uint16_t ServerPort = 9999;
// The answer is appended directly to this text. When no answer came, the box holds this text
// alone, as the test with the occupied port expects.
const QString Success = QStringLiteral("송신을 성공했습니다\n응답 내용 : ");

// Bytes waiting in the receive queue of the local UDP socket on `port`.
int receiveQueue(std::uint16_t port)
{
    // Linux lists one UDP socket per line here. Once the blanks are collapsed, field 1 is the
    // local address and port and field 4 is the send and receive queue sizes, all in hex.
    QFile table("/proc/net/udp");
    // A table that cannot be opened gives the same -1 as a port without a socket, so 0 always
    // means that a socket exists and its queue is empty.
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // The table writes ports as four upper-case hex digits: 9999 becomes ":270F" and 80 would
    // become ":0050". The colon keeps the match to the whole port.
    const QByteArray local = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const auto fields = line.simplified().split(' ');
        // The size check passes over the empty piece after the last line break. The heading line
        // drops out because its second word does not end in the port. A queue field of
        // "00000000:00000300" gives 768.
        if (fields.size() > 4 && fields[1].endsWith(local))
            return fields[4].split(':').value(1).toInt(nullptr, 16);
    }
    return -1;
}

// GoogleTest creates a new fixture object for every test, so the form, its server and the recorded
// boxes never carry over from one test to the next.
class FormTest : public ::testing::Test {
protected:
    template <typename T>
    T *control(const char *name)
    {
        // The search covers nested children and needs both the object name and the type to match.
        // A miss is recorded as a failure but null is still returned, which is why the layout test
        // asserts again before it uses the widget.
        T *found = form->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString press()
    {
        // click() runs the handler before it returns, so the box of this press has already been
        // recorded. Taking it out of the list keeps the next press from reading it again; an empty
        // string means that no box is recorded.
        control<QPushButton>("Button1")->click();
        return boxes.shown.isEmpty() ? QString() : boxes.shown.takeLast();
    }

    // Declared before the form so that it is destroyed after it: the form is given a pointer to
    // this object.
    RecordingBoxes boxes;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(FormTest, AFreshWindowHasEveryControlWhereTheFormPutsIt)
{
    form = std::make_unique<TForm1>(&boxes);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // A box at this point would mean that start-up reported an error, as it does when the server's
    // port is taken.
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_EQ(form->objectName(), "Form1");
    // The frame is known only once the window is up; the form then settles on its outer size.
    EXPECT_TRUE(processEventsUntil([&] { return form->frameGeometry().size() == QSize(224, 446); }))
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    ExpectMainIcon(form->windowIcon());
    ExpectTheWholeIconSet(form->windowIcon());

    // Here className is the exact class and not a base class, and a null text marks a control that
    // has no text to compare.
    struct Control {
        const char *name;
        const char *className;
        QRect geometry;
        const char *text;
    } controls[] = {
        {"Label1", "QLabel", {8, 8, 66, 12}, "대상 아이피"},
        {"Label2", "QLabel", {8, 33, 54, 12}, "대상 포트"},
        {"Bevel1", "QFrame", {8, 190, 197, 2}, nullptr},
        {"Label4", "QLabel", {8, 206, 54, 12}, "서버 포트"},
        {"Memo1", "QPlainTextEdit", {8, 57, 197, 89}, "송신 내용\r\n"},
        {"Edit1", "QLineEdit", {83, 4, 121, 20}, "127.0.0.1"},
        {"Edit2", "QLineEdit", {83, 28, 121, 20}, "9999"},
        {"Button1", "QPushButton", {131, 155, 75, 25}, "송신"},
        {"Edit3", "QLineEdit", {83, 201, 121, 20}, "9999"},
        {"Memo2", "QPlainTextEdit", {8, 225, 197, 89}, "수신 내용\r\n"},
        {"Memo3", "QPlainTextEdit", {8, 321, 197, 89}, "응답 내용\r\n"},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        // Looking the control up as a plain QWidget lets a wrong class show up in the class name
        // comparison below instead of as a missing control.
        QWidget *w = control<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        EXPECT_EQ(w->geometry(), c.geometry);
        QString text;
        // Bevel1 is a bare QFrame and matches none of these casts, so its text stays empty and is
        // not compared.
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            text = edit->text();
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            text = button->text();
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            // MemoText joins lines with CR LF, whereas toPlainText() would give a bare LF and miss
            // the table's texts.
            text = MemoText(*memo);
            // Without this, Tab would type a tab character into the box and the walk through the
            // controls below would stop at Memo1.
            EXPECT_TRUE(memo->tabChangesFocus());
            EXPECT_FALSE(memo->isReadOnly());
            EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        if (c.text) {
            EXPECT_EQ(text, QString::fromUtf8(c.text));
        }
        // Hangul must render with whatever Korean face stands in for GulimChe.
        EXPECT_TRUE(QFontMetrics(w->font()).inFontUcs4(U'송')) << QFontInfo(w->font()).family().toStdString();
        // QFontInfo reports the font that was really matched, not the one requested, so a
        // substitute of another size is noticed.
        EXPECT_EQ(QFontInfo(w->font()).pixelSize(), 12);
    }

    // Focus starts in Memo1, and Tab walks the designed order.
    form->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so this has to
    // come before the focus checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("Memo1"));
    QStringList order;
    // Seven of the eleven controls take part in the walk; the three labels and the rule do not.
    // The seventh Tab has to lead back to Memo1, which is checked after the loop.
    for (int i = 0; i < 7; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"Memo1", "Edit1", "Edit2", "Button1", "Edit3", "Memo2", "Memo3"}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Memo1");

    // Resizing moves and resizes no control.
    form->resize(500, 700);
    EXPECT_EQ(control<QWidget>("Memo3")->geometry(), QRect(8, 321, 197, 89));
    EXPECT_EQ(control<QWidget>("Button1")->geometry(), QRect(131, 155, 75, 25));
}

TEST_F(FormTest, EnterPressesTheFocusedSendButtonAndStaysTheTextBoxesOwnElsewhere)
{
    form = std::make_unique<TForm1>(&boxes);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *button = control<QPushButton>("Button1");
    // Nothing about the button's look changes: it is no default button.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());

    // The rows run on one form, and their order matters. Enter in Memo3 changes the text the
    // server answers with, so the button rows, which expect the initial answer, stand before it.
    struct Case {
        const char *focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    } cases[] = {
        {"Button1", Qt::Key_Return, Qt::NoModifier, true},   {"Button1", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Button1", Qt::Key_Space, Qt::NoModifier, true},    {"Button1", Qt::Key_Return, Qt::ControlModifier, false},
        {"Memo1", Qt::Key_Return, Qt::NoModifier, false},    {"Edit1", Qt::Key_Return, Qt::NoModifier, false},
        {"Edit2", Qt::Key_Enter, Qt::KeypadModifier, false}, {"Edit3", Qt::Key_Return, Qt::NoModifier, false},
        {"Memo2", Qt::Key_Enter, Qt::KeypadModifier, false}, {"Memo3", Qt::Key_Return, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
        QWidget *focus = control<QWidget>(c.focus);
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        auto *memo = qobject_cast<QPlainTextEdit *>(focus);
        // A line edit has no document, so 0 stands in and is not used again. For a memo this is
        // the count that Enter must raise by one.
        const int lines = memo ? memo->document()->blockCount() : 0;
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        // Comparing the whole list catches a second box as well as a missing one. The form sends
        // to its own server here, so the answer is Memo3's initial text.
        EXPECT_EQ(boxes.shown, c.presses ? QStringList{Success + QStringLiteral("응답 내용\r\n")} : QStringList{});
        boxes.shown.clear();
        // Enter in a text box is a line break.
        if (memo) {
            EXPECT_EQ(memo->document()->blockCount(), lines + 1);
        }
    }

    // A held Enter presses once, as a held Space does.
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Return);
    // The last argument marks the event as an auto-repeat, which is what a held key produces. It
    // is sent by hand because QTest::keyPress makes a fresh press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button, &repeat);
    QTest::keyRelease(button, Qt::Key_Return);
    // Just the number of boxes is compared, since the table's last row has already put a line
    // break into Memo3 and so changed the answer.
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(FormTest, TheToolTalksToItselfOnEveryPressWhateverTheFieldsSayLater)
{
    form = std::make_unique<TForm1>(&boxes);
    ASSERT_TRUE(form->IdUDPServer1.Active());
    // The client took its host and port when the form was created. If a press read the fields
    // again, it would meet a name under the reserved .invalid domain, which does not resolve, and
    // the send would fail.
    control<QLineEdit>("Edit1")->setText("nosuchhost.invalid");
    control<QLineEdit>("Edit2")->setText("1");
    control<QLineEdit>("Edit3")->setText("2");

    // Every round takes its own box from the list, so an answer that is missing or late in any
    // round ends the test with the number of that press.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(press(), Success + QStringLiteral("응답 내용\r\n")) << "press " << i;
    EXPECT_EQ(MemoText(*control<QPlainTextEdit>("Memo2")), QStringLiteral("송신 내용\r\n"));

    // Unlike the two port fields, Memo3 takes effect at once: the next answer carries the new
    // text, and no line break is added to it.
    control<QPlainTextEdit>("Memo3")->setPlainText(QStringLiteral("새 응답"));
    EXPECT_EQ(press(), Success + QStringLiteral("새 응답"));
}

TEST_F(FormTest, TheServerShowsWhatArrivesAndAnswersItsSender)
{
    form = std::make_unique<TForm1>(&boxes);
    auto *memo2 = control<QPlainTextEdit>("Memo2");
    LoopbackPeer peer;

    // The bare LF becomes a line break in the box, hence two blocks, and reads back as CR LF.
    peer.SendTo(ServerPort, "first\nsecond");
    ASSERT_TRUE(processEventsUntil([&] { return MemoText(*memo2) == "first\r\nsecond"; }));
    EXPECT_EQ(memo2->document()->blockCount(), 2);
    auto answer = peer.Receive();
    ASSERT_TRUE(answer);
    // Memo3's initial text in CP949 takes 11 bytes: two for each of the four Hangul syllables, one
    // for the blank and two for CR LF.
    EXPECT_EQ(answer->bytes, hex("c0c0b4e420b3bbbfeb0d0a"));
    EXPECT_EQ(answer->fromPort, ServerPort);

    // Two datagrams go out back to back. A new text replaces the old one and is not added to it,
    // so Memo2 has to end with the second alone.
    peer.SendTo(ServerPort, "no");
    peer.SendTo(ServerPort, hex("bcf6bdc5"));  // "수신"
    ASSERT_TRUE(processEventsUntil([&] { return MemoText(*memo2) == QStringLiteral("수신"); }));
    EXPECT_TRUE(peer.Receive());

    // The server listens on every local address and answers the sender where it is.
    LoopbackPeer elsewhere(0, "127.0.0.3");
    // On Linux the whole 127 block is loopback, so other local addresses can be used without
    // setting up an interface.
    elsewhere.SendTo(ServerPort, "to another address", "127.0.0.2");
    ASSERT_TRUE(processEventsUntil([&] { return MemoText(*memo2) == "to another address"; }));
    auto answerElsewhere = elsewhere.Receive();
    ASSERT_TRUE(answerElsewhere);
    EXPECT_EQ(answerElsewhere->bytes, hex("c0c0b4e420b3bbbfeb0d0a"));
    EXPECT_EQ(answerElsewhere->fromPort, ServerPort);
}

TEST_F(FormTest, TheAnswerLeavesBeforeMemo2TakesTheText)
{
    // Laying a long line out can take longer than the sender waits: Memo2's
    // widget gets the text only after the answer has gone, for the first
    // datagram as for one within a frame of the last.
    form = std::make_unique<TForm1>(&boxes);
    auto *memo2 = control<QPlainTextEdit>("Memo2");
    LoopbackPeer peer;
    std::vector<bool> answeredWhenShown;
    // The signal is emitted while the document changes, so the peer is asked at the very moment
    // the widget receives the text whether its answer is already waiting.
    QObject::connect(memo2->document(), &QTextDocument::contentsChanged,
                     [&] { answeredWhenShown.push_back(peer.Waiting()); });
    for (const std::string &line : {std::string(8192, 'a'), std::string("second"), std::string("third")}) {
        peer.SendTo(ServerPort, line);
        // This reads the widget itself. MemoText would already return a text that is still on its
        // way to the widget.
        ASSERT_TRUE(processEventsUntil([&] { return memo2->toPlainText() == QString::fromStdString(line); }));
        // Taking the answer out empties the peer's queue. If it were left there, the next line
        // would count as answered because of an old datagram.
        ASSERT_TRUE(peer.Receive());
    }
    EXPECT_EQ(answeredWhenShown, std::vector<bool>(answeredWhenShown.size(), true));
    // An empty record would pass the comparison above. Each of the three lines must have changed
    // the document at least once.
    EXPECT_GE(answeredWhenShown.size(), 3u);
}

TEST_F(FormTest, EveryEditOfMemo3ChangesTheVeryNextAnswerHoweverItIsMade)
{
    form = std::make_unique<TForm1>(&boxes);
    auto *memo2 = control<QPlainTextEdit>("Memo2");
    auto *memo3 = control<QPlainTextEdit>("Memo3");
    LoopbackPeer peer;
    int sent = 0;
    // The answer to one more datagram, once the window has shown it.
    auto answer = [&]() -> std::string {
        // The running number makes every text new, so Memo2 cannot satisfy the wait with what it
        // showed before.
        const QString text = QStringLiteral("datagram %1").arg(++sent);
        peer.SendTo(ServerPort, text.toStdString());
        if (!processEventsUntil([&] { return MemoText(*memo2) == text; }))
            return "not shown";
        // An empty datagram is still an answer and gives an empty string, which differs from the
        // words returned when none arrives. The emptied box at the end of the table relies on
        // this.
        auto answered = peer.Receive();
        return answered ? answered->bytes : "not answered";
    };
    const std::string initial = hex("c0c0b4e420b3bbbfeb0d0a");
    EXPECT_EQ(answer(), initial);
    EXPECT_EQ(answer(), initial);

    // Each edit starts from the text the one before it left: undo takes back the typed x, redo
    // restores it, and the line break then follows it. Reordering the rows changes the expected
    // bytes.
    struct Case {
        const char *what;
        std::function<void()> edit;
        std::string answer;
    } cases[] = {
        {"set past the pacer", [&] { memo3->setPlainText(QStringLiteral("새 응답")); }, hex("bbf520c0c0b4e4")},
        {"typed",
         [&] {
             // The caret has to be moved first because setPlainText leaves it at the start, where
             // the x would land before the text.
             memo3->moveCursor(QTextCursor::End);
             QTest::keyClicks(memo3, "x");
         },
         hex("bbf520c0c0b4e478")},
        {"undone", [&] { memo3->undo(); }, hex("bbf520c0c0b4e4")},
        {"redone", [&] { memo3->redo(); }, hex("bbf520c0c0b4e478")},
        {"a line typed", [&] { QTest::keyClick(memo3, Qt::Key_Return); }, hex("bbf520c0c0b4e4780d0a")},
        {"through the pacer", [&] { SetMemoText(*memo3, QStringLiteral("paced\n")); }, "paced\r\n"},
        {"emptied", [&] { memo3->clear(); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        EXPECT_EQ(answer(), c.answer);
        // And it stays so while Memo3 does.
        EXPECT_EQ(answer(), c.answer);
    }
}

TEST_F(FormTest, APastedTextIsSentAndAnsweredAsTheLinesTheBoxShowsJoinedWithCrLf)
{
    form = std::make_unique<TForm1>(&boxes);
    auto *memo1 = control<QPlainTextEdit>("Memo1");
    auto *memo2 = control<QPlainTextEdit>("Memo2");
    auto *memo3 = control<QPlainTextEdit>("Memo3");
    LoopbackPeer peer;
    int sent = 0;
    // Selecting everything first makes the paste replace the box's text, so no case sees the lines
    // of the previous one.
    const auto paste = [](QPlainTextEdit &memo, const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        memo.selectAll();
        memo.paste();
    };
    // A Qt text box shows every CR, LF, CR LF and line separator as a line break.
    const struct {
        // Only CR followed by LF counts as one break. LF followed by CR is two, so "a\n\rb" has an
        // empty line in the middle, and "\r\n\n\r" makes three breaks.
        QString pasted;
        std::u16string read;
    } cases[] = {
        {QStringLiteral("a\nb"), u"a\r\nb"},           {QStringLiteral("a\rb"), u"a\r\nb"},
        {QStringLiteral("a\r\nb\n"), u"a\r\nb\r\n"},   {QStringLiteral("a\n\rb"), u"a\r\n\r\nb"},
        {QStringLiteral("\r\n\n\r"), u"\r\n\r\n\r\n"}, {QString::fromUtf16(u"a b\u2028c"), u"a b\r\nc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pasted.toStdU16String()));
        paste(*memo1, c.pasted);
        EXPECT_EQ(MemoBox(*memo1).Text(), c.read);
        paste(*memo3, c.pasted);
        const QString text = QStringLiteral("datagram %1").arg(++sent);
        peer.SendTo(ServerPort, text.toStdString());
        ASSERT_TRUE(processEventsUntil([&] { return MemoText(*memo2) == text; }));
        const auto answered = peer.Receive();
        ASSERT_TRUE(answered);
        // The expected bytes come from the program's own encoder, so what is tested here is how
        // the lines are joined, not the character table.
        EXPECT_EQ(answered->bytes, WireText::Encode(c.read));
    }
}

// The rule itself (which text gives which port) is the creation step's and
// is tested with it; here each field must reach its own endpoint.
TEST_F(FormTest, EachFieldFeedsItsOwnEndpointAndANonIntegerPortIs9999)
{
    form = std::make_unique<TForm1>(&boxes);
    ASSERT_TRUE(boxes.shown.isEmpty());
    struct Case {
        // Each row pairs a valid port with a text that is no number, and the valid ones differ
        // from 9999, so fields swapped between client and server would show. The blanks around the
        // host name are expected to survive.
        const char *edit1, *edit2, *edit3;
        int clientPort, serverPort;
    } cases[] = {
        {" nosuchhost ", "1234", "x", 1234, 9999},
        {"LOCALHOST", "abc", "4321", 9999, 4321},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit1 + std::string("|") + c.edit2 + "|" + c.edit3);
        // FormCreate runs again on the real fields, with the server off as before start-up.
        form->IdUDPServer1.SetActive(false);
        control<QLineEdit>("Edit1")->setText(QString::fromUtf8(c.edit1));
        control<QLineEdit>("Edit2")->setText(QString::fromUtf8(c.edit2));
        control<QLineEdit>("Edit3")->setText(QString::fromUtf8(c.edit3));
        form->FormCreate(form.get());
        EXPECT_EQ(form->IdUDPClient1.Host, c.edit1);
        EXPECT_EQ(form->IdUDPClient1.Port, c.clientPort);
        EXPECT_EQ(form->IdUDPServer1.DefaultPort, c.serverPort);
        EXPECT_TRUE(form->IdUDPServer1.Active());
    }
}

TEST_F(FormTest, BytesThatAreNotCp949AreShownMarkedAndStillAnswered)
{
    form = std::make_unique<TForm1>(&boxes);
    auto *memo2 = control<QPlainTextEdit>("Memo2");
    LoopbackPeer peer;
    for (const auto &c : HostileCp949Cases()) {
        SCOPED_TRACE(c.name);
        peer.SendTo(ServerPort, c.bytes);
        // The text is shown up to the first zero byte, while the datagram as a whole is still
        // answered.
        const QString shown = QString::fromStdU16String(c.UpToFirstZero());
        EXPECT_TRUE(processEventsUntil([&] { return MemoText(*memo2) == shown; })) << MemoText(*memo2).toStdString();
        auto answer = peer.Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->bytes, hex("c0c0b4e420b3bbbfeb0d0a"));
    }
}

TEST_F(FormTest, WithThePortTakenTheServerStaysOffAndSendingStillWorks)
{
    // The port has to be occupied before the form is built, because the server tries to start
    // during construction.
    LoopbackPeer squatter(ServerPort);
    form = std::make_unique<TForm1>(&boxes);
    EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("서버 실행 오류")});
    EXPECT_FALSE(form->IdUDPServer1.Active());
    boxes.shown.clear();

    // The datagram now goes to the squatter, which has not replied, so the box ends after the
    // fixed text.
    EXPECT_EQ(press(), Success);
    auto sent = squatter.Receive();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->bytes, hex("bcdbbdc520b3bbbfeb0d0a"));
    // The reply waits at the port the first press sent from, and the second press reports it. This
    // works only if the client keeps its socket between presses.
    squatter.SendTo(sent->fromPort, "pong");
    EXPECT_EQ(press(), Success + QStringLiteral("pong"));
}

TEST_F(FormTest, ClosingWithAHandOffPendingNeitherHangsNorRunsTheHandler)
{
    form = std::make_unique<TForm1>(&boxes);
    LoopbackPeer peer;
    peer.SendTo(ServerPort, "pending");
    // The listener has taken it off the socket; no event is processed, so the
    // hand-off cannot have run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Yielding instead of processing events is essential here, as one turn of the event loop could
    // run the hand-off. The deadline ends the loop if the queue never empties, and the assertion
    // after it then fails.
    while (receiveQueue(ServerPort) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_EQ(receiveQueue(ServerPort), 0);

    form.reset();
    // With a timeout of 0 this looks only at what has already arrived: an answer would show that
    // the handler ran during destruction.
    EXPECT_FALSE(peer.Receive(0));
    EXPECT_EQ(receiveQueue(ServerPort), -1);  // the port is released
    EXPECT_NO_THROW(LoopbackPeer{ServerPort});
}

TEST_F(FormTest, AScreenReaderNamesEveryFieldAndPassesOverTheRule)
{
    form = std::make_unique<TForm1>(&boxes);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // An edit box is named by its label, a text box by a name of its own.
    struct Named {
        const char *control;
        const char *name;
    } named[] = {
        {"Edit1", "대상 아이피"}, {"Edit2", "대상 포트"}, {"Edit3", "서버 포트"},
        {"Memo1", "송신 내용"},   {"Memo2", "수신 내용"}, {"Memo3", "응답 내용"},
    };
    for (const auto &c : named) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control<QWidget>(c.control));
        ASSERT_NE(a, nullptr) << c.control;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
    }
    // The texts themselves stay what they were.
    EXPECT_EQ(MemoText(*control<QPlainTextEdit>("Memo2")), QStringLiteral("수신 내용\r\n"));

    QAccessibleInterface *rule = QAccessible::queryAccessibleInterface(control<QWidget>("Bevel1"));
    ASSERT_NE(rule, nullptr);
    // A separator without a name: screen readers pass over it.
    EXPECT_EQ(rule->role(), QAccessible::Separator);
    EXPECT_TRUE(rule->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(rule->text(QAccessible::Description).isEmpty());
    // Labels, frames themselves, keep what Qt gives them.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>("Label1"))->role(), QAccessible::StaticText);
}

TEST_F(FormTest, TheWindowNeverShrinksBelowItsControls)
{
    form = std::make_unique<TForm1>(&boxes);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QRect controls = form->childrenRect();
    form->resize(50, 50);
    // QRect::right() is the last column inside, one less than the width needed. By the layout
    // table Button1 ends at column 205 and Memo3 at row 409, so at least 206 by 410 must remain.
    EXPECT_GE(form->width(), controls.right() + 1);
    EXPECT_GE(form->height(), controls.bottom() + 1);
    // Larger stays possible: the window is sizeable.
    form->resize(600, 700);
    EXPECT_EQ(form->size(), QSize(600, 700));
}
