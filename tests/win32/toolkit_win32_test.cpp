// The Windows toolkit's parts in-process under Wine: the per-control input
// method against a table of keyboard layouts, edit controls as text boxes,
// the paced Memo2 and the Memo3 read only after it changed, the window made
// from the form's layout table (font, controls, text boxes' keys, scaling
// to another DPI, accessible names), the hand-off through a posted window
// message, the program's message box, and the owners of GDI objects.
#include "../../src/win32/ControlIme.h"
#include "../../src/win32/DisplayScale.h"
#include "../../src/win32/EditBox.h"
#include "../../src/win32/FormWindow.h"
#include "../../src/win32/Handles.h"
#include "../../src/win32/HangulFace.h"
#include "../../src/win32/MessageDialog.h"
#include "../../src/win32/ModalMessageBox.h"
#include "../../src/win32/PacedEdit.h"
#include "../../src/win32/TApplication.h"
#include "../../src/win32/UiSynchronizer.h"
#include "../../src/win32/WideText.h"
#include "../support/QueuedWork.h"
#include "Unit1Layout.h"

#include "../../src/core/exchange/ReceiveAndAnswer.h"
#include "../../src/core/exchange/UdpBindingPeer.h"
#include "../../src/core/form/FormEventPass.h"
#include "../../src/core/udp/IdUDPClient.h"
#include "../../src/core/udp/IdUDPServer.h"
#include "../support/LoopbackPeer.h"
#include "../support/Readable.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Compared as a whole: one case below appends " 2" to it and expects no switch.
const std::wstring KoreanIme = L"\uD55C\uAD6D\uC5B4 \uC785\uB825 \uC2DC\uC2A4\uD15C (IME 2000)";

// Makes a layout handle from a plain number. The ControlIme tests only compare such handles and
// never give them to Windows, so the layouts need not be installed.
HKL layout(std::uintptr_t value)
{
    return reinterpret_cast<HKL>(value);
}

class FakeLayouts : public KeyboardLayouts {
public:
    FakeLayouts(bool farEast, std::vector<std::pair<HKL, std::wstring>> installed)
        : farEast_(farEast),
          installed_(std::move(installed))
    {
    }
    bool FarEast() const override { return farEast_; }
    std::vector<HKL> Installed() const override
    {
        std::vector<HKL> out;
        for (auto &entry : installed_)
            out.push_back(entry.first);
        return out;
    }
    std::wstring ImeDescription(HKL hkl) const override
    {
        for (auto &entry : installed_)
            if (entry.first == hkl)
                return entry.second;
        return {};
    }
    HKL Active() const override { return active_; }
    void Activate(HKL hkl) override
    {
        active_ = hkl;
        activated.push_back(hkl);
    }
    std::vector<HKL> activated;

private:
    bool farEast_;
    std::vector<std::pair<HKL, std::wstring>> installed_;
    // Equal to `defaultLayout` in the test below: this is the layout ControlIme has to return to
    // when the control loses the focus.
    HKL active_ = layout(0x04120412);  // the layout active when the window is made
};

// One row: the system's layouts, a string of focus steps, and the exact sequence of switches
// expected. An empty `activated` means the layout must not be touched.
struct ImeCase {
    const char *what;
    bool farEast;
    std::vector<std::pair<HKL, std::wstring>> installed;
    const char *focus;  // E: a control gets the focus, L: it loses it
    std::vector<HKL> activated;
};

TEST(ControlIme, SwitchesToTheNamedInputMethodOnFocusAndBackOnlyWhereOneIsInstalled)
{
    const HKL defaultLayout = layout(0x04120412), korean = layout(0xE0010412), other = layout(0xE0020411);
    const std::vector<ImeCase> cases = {
        {"installed among others",
         true,
         {{layout(0x04090409), L""}, {other, L"Other IME"}, {korean, KoreanIme}},
         "EL",
         {korean, defaultLayout}},
        {"focus moving from control to control",
         true,
         {{korean, KoreanIme}},
         "ELEL",
         {korean, defaultLayout, korean, defaultLayout}},
        {"none of that name", true, {{layout(0x04090409), L""}, {other, L"Other IME"}}, "EL", {}},
        {"a name that only starts the same", true, {{other, KoreanIme + L" 2"}}, "EL", {}},
        {"not an East Asian system", false, {{korean, KoreanIme}}, "EL", {}},
        {"losing a focus it never switched", true, {{korean, KoreanIme}}, "L", {}},
    };
    // A control that names no input method changes nothing.
    {
        FakeLayouts layouts(true, {{korean, KoreanIme}});
        ControlIme ime(layouts);
        ime.Entered(L"");
        ime.Left();
        EXPECT_TRUE(layouts.activated.empty());
    }
    for (const ImeCase &c : cases) {
        FakeLayouts layouts(c.farEast, c.installed);
        ControlIme ime(layouts);
        for (const char *step = c.focus; *step; ++step)
            *step == 'E' ? ime.Entered(KoreanIme) : ime.Left();
        EXPECT_EQ(layouts.activated, c.activated) << c.what;
    }
}

// Counts the messages of one kind a control gets while it lives.
class MessageCount {
public:
    MessageCount(HWND control, UINT message) : control_(control), message_(message)
    {
        // The control keeps this object's address as the subclass data, which is why the class
        // cannot be copied. Proc and the id 1 together identify the subclass when it is removed.
        SetWindowSubclass(control_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // Has to run while the control still exists and before the object's memory goes, or Proc would
    // write through a dead pointer. In the tests the counter is a local and the form a fixture
    // member, so the counter goes first.
    ~MessageCount() { RemoveWindowSubclass(control_, Proc, 1); }
    MessageCount(const MessageCount &) = delete;
    MessageCount &operator=(const MessageCount &) = delete;
    int Count() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        auto *self = reinterpret_cast<MessageCount *>(data);
        if (message == self->message_)
            ++self->count_;
        // Counted or not, the message is passed on, so the control behaves as it would without the
        // counter.
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND control_;
    UINT message_;
    int count_ = 0;
};

// Runs the window thread's messages until `done` holds, bounded; waits for a
// message between passes.
bool pumpUntil(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // waiting or handling a message.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Returns when a message arrives or after 100 ms. The limit matters when `done` depends on
        // something that sends no message: the condition and the deadline are still looked at
        // about ten times a second.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        TApplication::ProcessMessages();
    }
    return true;
}

// Gives each test a new window built from the form's layout table. The member outlives the locals
// of the test body, so subclasses and edit wrappers made there are gone before the controls are
// destroyed.
class WindowTest : public ::testing::Test {
protected:
    FormWindow form{Unit1Form};
};

TEST_F(WindowTest, EveryEditAndTextBoxAsksForTheKoreanInputMethodWhenItGetsTheFocus)
{
    struct Focus {
        std::string name;
        std::wstring imeName;
        bool entered;
    };
    std::vector<Focus> seen;
    // Records both directions, entering and leaving, in the order they are reported, together with
    // the input method name the control carries.
    form.OnEditFocus([&](const FormControl &control, bool entered) {
        seen.push_back({control.name, control.imeName, entered});
    });
    form.Show();
    const std::vector<std::string> boxes = {"Memo1", "Edit1", "Edit2", "Edit3", "Memo2", "Memo3"};
    for (const std::string &name : boxes) {
        SetFocus(form.Control(name));
        TApplication::ProcessMessages();
    }
    // Moving on to the button makes Memo3, the last box, report its leaving; without this step the
    // count at the end would be one short.
    SetFocus(form.Control("Button1"));
    TApplication::ProcessMessages();

    std::vector<std::string> entered;
    for (const Focus &f : seen) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.imeName, KoreanIme);
        if (f.entered)
            entered.push_back(f.name);
    }
    // Each box once on entry (the first already has the focus when shown), and
    // as many leavings; the button asks for nothing.
    EXPECT_EQ(entered, boxes);
    // Six boxes, entered once and left once, make 12 reports. A report from the button would raise
    // the count and also fail the name check in the loop.
    EXPECT_EQ(seen.size(), 2 * boxes.size());
}

TEST_F(WindowTest, TextBoxesKeepCrLfAndTakeOnlyChangedTexts)
{
    HWND memo = form.Control("Memo2");
    MessageCount setTexts(memo, WM_SETTEXT);
    EditBox box(memo);
    const struct {
        std::u16string given, kept;
        int messages;
    } cases[] = {
        {u"a\nb\rc\r\nd", u"a\r\nb\r\nc\r\nd", 1},
        {u"a\r\nb\r\nc\r\nd", u"a\r\nb\r\nc\r\nd", 0},  // the same text again: left alone
        {u"a\nb\nc\nd", u"a\r\nb\r\nc\r\nd", 0},  // the same once converted
        {u"\uC218\uC2E0\n\n", u"\uC218\uC2E0\r\n\r\n", 1},
        {u"", u"", 1},
    };
    for (const auto &c : cases) {
        const int before = setTexts.Count();
        box.SetText(c.given);
        EXPECT_EQ(box.Text(), c.kept);
        EXPECT_EQ(setTexts.Count() - before, c.messages) << "for a text of " << c.given.size() << " units";
    }
}

TEST_F(WindowTest, ABurstOfReplacementsGoesIntoTheControlOncePerFrameTheLatestWinning)
{
    HWND memo = form.Control("Memo2");
    MessageCount setTexts(memo, WM_SETTEXT);
    {
        PacedEdit shown(memo);
        for (int i = 0; i < 100; ++i)
            shown.SetText(u"burst " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\n");
        // None goes in while its caller runs, not even the first: the latest
        // goes in at the window thread's next turn; reading back gives it at once.
        EXPECT_EQ(setTexts.Count(), 0);
        EXPECT_TRUE(shown.HasPending());
        EXPECT_EQ(shown.Text(), u"burst 9\r\n");
        ASSERT_TRUE(pumpUntil([&] { return !shown.HasPending(); }));
        EXPECT_EQ(setTexts.Count(), 1);
        EXPECT_EQ(EditBox(memo).Text(), u"burst 9\r\n");
        // The same text again, in another line-break form, changes nothing.
        shown.SetText(u"burst 9\r");
        EXPECT_FALSE(shown.HasPending());
        EXPECT_EQ(setTexts.Count(), 1);
    }
}

// Records, at each WM_SETTEXT of a control, whether `answered` holds.
class SetTextOrder {
public:
    SetTextOrder(HWND control, std::function<bool()> answered) : control_(control), answered_(std::move(answered))
    {
        SetWindowSubclass(control_, Proc, 3, reinterpret_cast<DWORD_PTR>(this));
    }
    ~SetTextOrder() { RemoveWindowSubclass(control_, Proc, 3); }
    SetTextOrder(const SetTextOrder &) = delete;
    SetTextOrder &operator=(const SetTextOrder &) = delete;
    std::vector<bool> answeredWhenSet;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        auto *self = reinterpret_cast<SetTextOrder *>(data);
        if (message == WM_SETTEXT)
            self->answeredWhenSet.push_back(self->answered_());
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND control_;
    std::function<bool()> answered_;
};

TEST_F(WindowTest, ADatagramsAnswerLeavesBeforeMemo2TakesItsText)
{
    // Laying a long unbroken line out takes the EDIT longer than a sender
    // waits: the answer must not wait for it, for the first datagram as for
    // one within a frame of the last.
    PacedEdit shown(form.Control("Memo2"));
    EditBox response(form.Control("Memo3"));
    UiSynchronizer synchronizer;
    FormEventPass events(&TApplication::ProcessMessages, synchronizer);
    ReceiveAndAnswer step(events);
    LoopbackPeer peer;
    SetTextOrder order(form.Control("Memo2"), [&] { return peer.Waiting(); });
    TIdUDPServer server(synchronizer);
    auto binding = std::make_unique<TIdSocketHandle>();
    binding->IP = "127.0.0.1";
    server.Bindings().push_back(std::move(binding));
    server.OnUDPRead = [&](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &b) {
        UdpBindingPeer sender(b);
        step.Run(data.ReadRemainingInPlace(), shown, response, sender);
    };
    server.SetActive(true);
    const std::uint16_t port = server.Bindings()[0]->Socket().LocalAddress().port;
    for (const std::string &line : {std::string(8192, 'a'), std::string("second"), std::string("third")}) {
        peer.SendTo(port, line);
        const std::u16string wanted(line.begin(), line.end());
        ASSERT_TRUE(pumpUntil([&] { return !shown.HasPending() && EditBox(form.Control("Memo2")).Text() == wanted; }));
        ASSERT_TRUE(peer.Receive());
    }
    server.SetActive(false);  // before what its handler uses goes
    EXPECT_EQ(order.answeredWhenSet, std::vector<bool>(3, true));
}

// A window's text as any program reads it.
std::wstring windowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The rows a multi-line EDIT shows: each row's length, and how many
// characters end it (0 where the control wrapped it itself, 3 for a soft
// break it was given, 2 for CR LF).
std::vector<std::pair<int, int>> rowsOf(HWND edit)
{
    std::vector<std::pair<int, int>> rows;
    const int count = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int start = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, i, 0));
        const int length = static_cast<int>(SendMessageW(edit, EM_LINELENGTH, start, 0));
        const int next = i + 1 < count ? static_cast<int>(SendMessageW(edit, EM_LINEINDEX, i + 1, 0)) : start + length;
        rows.emplace_back(length, next - start - length);
    }
    return rows;
}

// Counts the EM_LINEINDEX messages sent to one control on this thread
// between Start and Stop.
class LineQueries {
public:
    // False where the hook could not be set, so nothing would be counted.
    bool Start(HWND control)
    {
        control_ = control;
        count_ = 0;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &LineQueries::Seen, nullptr, GetCurrentThreadId());
        return hook_ != nullptr;
    }
    int Stop()
    {
        UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
        return count_;
    }

private:
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto *message = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (code == HC_ACTION && message->hwnd == control_ && message->message == EM_LINEINDEX)
            ++count_;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND control_ = nullptr;
    static inline int count_ = 0;
    HHOOK hook_ = nullptr;
};

TEST_F(WindowTest, ALongLineGoesIntoMemo2InRowsOfTheBoxsWidthAndIsReadBackWhole)
{
    // The EDIT's own wrap measures the rest of a line for every row, the
    // square of the line in all; the box hands it rows that fit instead, as
    // wide as the box and broken after a blank where there is one. Memo3, a
    // twin of Memo2 left to its own wrap, shows the look to keep.
    HWND memo = form.Control("Memo2"), twin = form.Control("Memo3");
    RECT format{};
    SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(memo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
    const auto widthOf = [&](std::u16string_view text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t *>(text.data()), static_cast<int>(text.size()), &size);
        return size.cx;
    };
    std::u16string words;
    while (words.size() < 1500)
        words += u"lorem ipsum dolor ";
    std::u16string pairs;
    for (int i = 0; i < 400; ++i)
        pairs += u"x\U0001F600";
    const struct {
        const char *what;
        std::u16string text;
        bool measuredAlike;  // GDI and the control's shaping give its characters the same width
    } cases[] = {
        {"one line of letters", std::u16string(2000, u'a'), true},
        {"words", words, true},
        {"Hangul", std::u16string(900, u'\uAC00'), true},
        {"short and long lines", u"first\r\n" + std::u16string(700, u'b') + u"\r\nlast\r\n", true},
        // Never in Memo2 (CP949 has no such character), but typed into Memo3 it stays whole.
        {"a pair of units per character", pairs, false},
    };
    PacedEdit shown(memo);
    LineQueries lineQueries;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetWindowTextW(twin, ToWide(c.text).c_str());
        shown.SetText(c.text);
        ASSERT_TRUE(pumpUntil([&] { return !shown.HasPending(); }));
        const auto given = rowsOf(memo);
        const std::wstring held = [&] {
            // What the control holds, past the box's own reading.
            HLOCAL handle = reinterpret_cast<HLOCAL>(SendMessageW(memo, EM_GETHANDLE, 0, 0));
            std::wstring text = handle ? static_cast<const wchar_t *>(LocalLock(handle)) : L"";
            if (handle)
                LocalUnlock(handle);
            return text;
        }();
        std::size_t at = 0;
        int ours = 0;
        for (std::size_t i = 0; i < given.size(); ++i) {
            const auto [length, ending] = given[i];
            const std::u16string row = FromWide(held.substr(at, length));
            if (i + 1 < given.size()) {
                EXPECT_NE(ending, 0) << "row " << i << " of " << given.size() << " was wrapped by the control itself";
            }
            EXPECT_LE(widthOf(row), format.right - format.left) << "row " << i;
            if (ending == 3) {
                ++ours;
                // As wide as the box: the next character would not fit, unless the row ends after a blank.
                const std::size_t next = at + length + 3;
                const std::size_t units = next < held.size() && IS_HIGH_SURROGATE(held[next]) ? 2 : 1;
                const std::u16string longer = FromWide(held.substr(at, length) + held.substr(next, units));
                if (row.back() != u' ') {
                    EXPECT_GT(widthOf(longer), format.right - format.left) << "row " << i;
                }
            }
            at += length + ending;
        }
        EXPECT_GT(ours, 5);
        // About as many rows as the control's own wrap makes.
        const auto own = rowsOf(twin);
        if (c.measuredAlike) {
            EXPECT_LE(given.size(), own.size());
            EXPECT_GE(given.size() * 10, own.size() * 9);
        }
        // Read back, by the program and from outside, without the rows' breaks;
        // by the program without asking the control for each of its rows,
        // which under Wine costs more than a datagram's exchange.
        ASSERT_TRUE(lineQueries.Start(memo));
        EXPECT_EQ(shown.Text(), c.text);
        EXPECT_EQ(lineQueries.Stop(), 0);
        EXPECT_EQ(FromWide(windowText(memo)), c.text);
        EXPECT_EQ(GetWindowTextLengthW(memo), static_cast<int>(c.text.size()));
    }
    SelectObject(dc, old);
    ReleaseDC(memo, dc);
    // Put in past the box (a user's tool, a paste) with breaks the box joins
    // by what the control shows: read as the same text in an EDIT of its own.
    for (const std::wstring &raw : {std::wstring(700, L'c') + L"\nd\re", L"x\n" + std::wstring(600, L'y') + L"\n"}) {
        SendMessageW(twin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(raw.c_str()));
        SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(raw.c_str()));
        EXPECT_GT(rowsOf(memo).size(), 10u);
        ASSERT_TRUE(lineQueries.Start(memo));
        EXPECT_EQ(shown.Text(), EditBox::Read(twin));
        // A lone break: where the lines are is the control's to say.
        EXPECT_GT(lineQueries.Stop(), 0);
    }
    // Copied as it is, too.
    shown.SetText(pairs);
    ASSERT_TRUE(pumpUntil([&] { return !shown.HasPending(); }));
    SendMessageW(memo, EM_SETSEL, 0, -1);
    SendMessageW(memo, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::wstring copied = data ? static_cast<const wchar_t *>(GlobalLock(data)) : L"";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(FromWide(copied), pairs);
}

TEST_F(WindowTest, ATextBoxIsCopiedOutOfItsControlOnlyAfterItChanged)
{
    HWND memo = form.Control("Memo3");
    // Each copy of the text out of the control costs one WM_GETTEXT, so this counts the copies.
    MessageCount getTexts(memo, WM_GETTEXT);
    {
        PacedEdit response(memo);
        // PacedEdit is told of changes from outside: the form reports that the control changed,
        // and TextChanged makes the next Text() copy it again. Without this link the reads below
        // would keep returning the old text.
        form.OnChange("Memo3", [&] { response.TextChanged(); });
        form.Show();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(response.Text(), u"\uC751\uB2F5 \uB0B4\uC6A9\r\n");
        // One hundred reads, one copy: the first read fetches the text and the other 99 are
        // answered from what it kept.
        EXPECT_EQ(getTexts.Count(), 1);

        // Every way its text changes is seen: WM_SETTEXT, typing, a replaced selection.
        SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"set"));
        EXPECT_EQ(response.Text(), u"set");
        SetFocus(memo);
        // Puts the caret behind the third character, so the typed mark lands at the end and gives
        // "set!".
        SendMessageW(memo, EM_SETSEL, 3, 3);
        SendMessageW(memo, WM_CHAR, L'!', 1);
        EXPECT_EQ(response.Text(), u"set!");
        SendMessageW(memo, EM_SETSEL, 0, 1);
        // The range 0 to 1 holds the "s" alone. TRUE makes the replacement undoable, which the
        // EM_UNDO below relies on.
        SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"S"));
        EXPECT_EQ(response.Text(), u"Set!");
        // Takes back only the replacement: "S" becomes "s" again and the "!" typed before it
        // stays.
        SendMessageW(memo, EM_UNDO, 0, 0);
        EXPECT_EQ(response.Text(), u"set!");
        // Taken after the read that followed the undo, so the text is already fetched and one more
        // read must not add to the count.
        const int afterChanges = getTexts.Count();
        EXPECT_EQ(response.Text(), u"set!");
        EXPECT_EQ(getTexts.Count(), afterChanges);
    }
}

TEST_F(WindowTest, EveryControlHasTheFormsFontAndTextBoxesStartWithCrLf)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(form.Control("Memo1"), WM_GETFONT, 0, 0));
    // WM_GETFONT answers null for a control that was given no font and draws in the system one;
    // there would be nothing to examine below.
    ASSERT_NE(font, nullptr);
    LOGFONTW logFont{};
    ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
    // A negative height asks for the height of the characters without the internal leading: 12
    // pixels, which is 9 points at 96 DPI.
    EXPECT_EQ(logFont.lfHeight, -12);
    EXPECT_EQ(logFont.lfCharSet, HANGEUL_CHARSET);
    EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
    EXPECT_FALSE(logFont.lfItalic || logFont.lfUnderline || logFont.lfStrikeOut);
    EXPECT_EQ(std::wstring(logFont.lfFaceName), L"\uAD74\uB9BC\uCCB4");
    // Handles are compared, not font descriptions: the controls must share one font object, and
    // equal copies would fail.
    for (const FormControl &control : Unit1Form)
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(form.Control(control.name), WM_GETFONT, 0, 0)), font)
            << control.name;
    EXPECT_EQ(EditBox(form.Control("Memo1")).Text(), u"\uC1A1\uC2E0 \uB0B4\uC6A9\r\n");
    EXPECT_EQ(EditBox(form.Control("Memo3")).Text(), u"\uC751\uB2F5 \uB0B4\uC6A9\r\n");
    EXPECT_EQ(EditBox(form.Control("Edit1")).Text(), u"127.0.0.1");
}

TEST_F(WindowTest, ATextBoxIsReadAsTheLinesItShowsJoinedWithCrLf)
{
    // What the EDIT control shows as a break (CR LF, a bare LF) is read as
    // CR LF; a bare CR it shows inside a line, and a long line it wraps,
    // are read as they are.
    HWND memo = form.Control("Memo1");
    const std::wstring wrapped(200, L'w');
    const struct {
        std::wstring put;
        std::u16string read;
    } cases[] = {
        {L"a\nb", u"a\r\nb"},
        {L"a\r\nb", u"a\r\nb"},
        {L"a\n\nb\n", u"a\r\n\r\nb\r\n"},
        {L"x\r\ny\nz", u"x\r\ny\r\nz"},
        {L"\uC904\n\uBC14\uAFC8", u"\uC904\r\n\uBC14\uAFC8"},
        {wrapped + L"\n" + wrapped, FromWide(wrapped) + u"\r\n" + FromWide(wrapped)},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.put.c_str())));
        EXPECT_EQ(EditBox(memo).Text(), c.read) << testing::PrintToString(FromWide(c.put));
        EXPECT_EQ(PacedEdit(memo).Text(), c.read) << testing::PrintToString(FromWide(c.put));
    }
    // The control's own view of a bare CR and of LF CR, whatever this
    // system's EDIT makes of them: one CR LF for each break it shows.
    for (const std::wstring put : {L"a\rb", L"a\n\rb", L"a\r\rb"}) {
        ASSERT_TRUE(SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(put.c_str())));
        const auto lines = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
        std::u16string expected;
        for (LRESULT i = 0; i < lines; ++i) {
            wchar_t line[64] = {};
            *reinterpret_cast<WORD *>(line) = 63;
            const auto n = SendMessageW(memo, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
            expected += (i ? u"\r\n" : u"") + FromWide(std::wstring(line, static_cast<std::size_t>(n)));
        }
        EXPECT_EQ(EditBox(memo).Text(), expected) << lines << " lines for " << testing::PrintToString(FromWide(put));
    }
}

TEST_F(WindowTest, EveryHangulCharacterOfTheFormIsDrawnWithAFaceThatHasItsGlyph)
{
    // Where the form's face is missing the window takes an installed face
    // that draws the form's Hangul, never one that shows empty boxes.
    for (const FormControl &control : Unit1Form) {
        HWND handle = form.Control(control.name);
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0)), sizeof font, &font));
        EXPECT_EQ(font.lfHeight, -12) << control.name;
        EXPECT_TRUE(DrawsEvery(font, control.text))
            << control.name << " in " << testing::PrintToString(FromWide(font.lfFaceName));
    }
}

RECT placeIn(HWND control, HWND parent)
{
    RECT r;
    GetWindowRect(control, &r);
    // Treats the RECT as two points, its top left and bottom right corners, and converts both from
    // screen coordinates to the parent's client area, the coordinates in which the layout table
    // gives places.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

int fontHeight(HWND control)
{
    // Zeroed first, so a control without a font, for which GetObjectW fills in nothing, gives a
    // height of 0.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

TEST_F(WindowTest, MovedToAMonitorOfAnotherDpiTheFormScalesAndTakesTheSuggestedPlace)
{
    HWND window = GetParent(form.Control("Memo1"));
    // Goes up, part of the way down and back to 96. Sizes scaled from the previous sizes would
    // gather rounding errors on the way; the expected ones are worked out from the table each
    // time.
    for (UINT dpi : {144u, 120u, 96u}) {
        SCOPED_TRACE(dpi);
        // The place Windows proposes with the message. For 120 DPI it is 280 wide and 558 high, as
        // MulDiv rounds 557.5 up. The offset of 30, 40 shows that the position is taken over and
        // not just the size.
        RECT suggested{30, 40, 30 + MulDiv(224, dpi, 96), 40 + MulDiv(446, dpi, 96)};
        // Sent, not posted, so the form has finished scaling when the call returns and can be
        // measured at once. The DPI goes in both halves of wParam, one for each axis.
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, suggested.left);
        EXPECT_EQ(outer.top, suggested.top);
        EXPECT_EQ(outer.right, suggested.right);
        EXPECT_EQ(outer.bottom, suggested.bottom);
        for (const FormControl &control : Unit1Form) {
            const RECT r = placeIn(form.Control(control.name), window);
            EXPECT_EQ(r.left, MulDiv(control.left, dpi, 96)) << control.name;
            EXPECT_EQ(r.top, MulDiv(control.top, dpi, 96)) << control.name;
            EXPECT_EQ(r.right - r.left, MulDiv(control.width, dpi, 96)) << control.name;
            EXPECT_EQ(r.bottom - r.top, MulDiv(control.height, dpi, 96)) << control.name;
            // The sign is kept in scaling: -12 becomes -18 at 144 DPI, -15 at 120 and -12 again at
            // 96.
            EXPECT_EQ(fontHeight(form.Control(control.name)), MulDiv(-12, dpi, 96)) << control.name;
        }
    }
}

// Handles "freed" by the holder under test, in order.
std::vector<int *> freedHandles;
void recordFree(int *handle)
{
    freedHandles.push_back(handle);
}
using CountedHandle = UniqueHandle<int *, recordFree>;

TEST(Handles, EveryHandleIsFreedOnceByTheHolderThatHasItLast)
{
    int a = 0, b = 0, c = 0;
    freedHandles.clear();
    {
        CountedHandle first(&a);
        CountedHandle second(std::move(first));
        EXPECT_FALSE(first);
        CountedHandle third(&b);
        third = std::move(second);  // b goes; a moves on
        EXPECT_EQ(freedHandles, std::vector<int *>{&b});
        third.reset(&a);  // the handle it holds: kept
        EXPECT_EQ(freedHandles, std::vector<int *>{&b});
        CountedHandle given(&c);
        EXPECT_EQ(given.release(), &c);
    }
    EXPECT_EQ(freedHandles, (std::vector<int *>{&b, &a}));
}

HFONT fontOf(HWND control)
{
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

TEST(Handles, TheFormsFontGoesWhenItsControlsHaveTheNextAndTheLastGoesWithTheWindow)
{
    HFONT first = nullptr, second = nullptr;
    {
        FormWindow form(Unit1Form);
        first = fontOf(form.Control("Memo1"));
        ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));
        RECT suggested;
        GetWindowRect(form.Handle(), &suggested);
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        second = fontOf(form.Control("Memo1"));
        ASSERT_NE(second, first);
        EXPECT_EQ(GetObjectType(first), 0u);
        EXPECT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_FONT));
    }
    EXPECT_EQ(GetObjectType(second), 0u);
}

// The annotation service as the window uses it: the names it was given
// and the names it was asked to withdraw.
class RecordingAnnotations : public IAccPropServices {
public:
    // One naming call with all its arguments. The text is copied into a string, as the caller's
    // pointer need only be good during the call.
    struct Named {
        HWND control;
        DWORD object, child;
        GUID property;
        std::wstring name;
    };
    std::vector<Named> named;
    std::vector<HWND> cleared;

    HRESULT WINAPI QueryInterface(REFIID riid, void **object) override
    {
        if (riid == __uuidof(IUnknown) || riid == IID_IAccPropServices) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++references; }
    ULONG WINAPI Release() override { return --references; }
    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property, LPCWSTR text) override
    {
        named.push_back({hwnd, object, child, property, text});
        return S_OK;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD object, DWORD child, const MSAAPROPID *properties,
                                  int count) override
    {
        // Withdrawn while the control is still there: its handle may name another window afterwards.
        if (object == static_cast<DWORD>(OBJID_CLIENT) && child == CHILDID_SELF && count == 1
            && properties[0] == PROPID_ACC_NAME && IsWindow(hwnd))
            cleared.push_back(hwnd);
        return S_OK;
    }
    HRESULT WINAPI SetPropValue(const BYTE *, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetPropServer(const BYTE *, DWORD, const MSAAPROPID *, int, IAccPropServer *, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearProps(const BYTE *, DWORD, const MSAAPROPID *, int) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID *, int, IAccPropServer *, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE **, DWORD *) override { return E_NOTIMPL; }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE *, DWORD, HWND *, DWORD *, DWORD *) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID *, int, IAccPropServer *, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID *, int) override { return E_NOTIMPL; }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE **, DWORD *) override { return E_NOTIMPL; }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE *, DWORD, HMENU *, DWORD *) override { return E_NOTIMPL; }

    // Starts with the one reference that belongs to the test, so a count back at 1 means the
    // window released as many as it took.
    ULONG references = 1;
};

TEST(AccessibleNamesTest, EveryEditAndTextBoxIsNamedAsTheFormSaysAndTheNamesGoWithTheWindow)
{
    // Declared outside the block so that it outlives the window, which still calls it to withdraw
    // the names while being destroyed.
    RecordingAnnotations annotations;
    std::map<HWND, std::wstring> expected;
    {
        FormWindow window(Unit1Form, &annotations);
        // The expected names are taken from the layout table itself, keyed by the window's real
        // handles; entries with an empty name are left out.
        for (const FormControl &control : Unit1Form)
            if (*control.accessibleName)
                expected[window.Control(control.name)] = control.accessibleName;
        // The memos' own names, the edits' from their labels; the button and the labels have their text.
        EXPECT_EQ(expected.size(), 6u);
        std::map<HWND, std::wstring> named;
        for (const auto &n : annotations.named) {
            EXPECT_EQ(n.object, static_cast<DWORD>(OBJID_CLIENT));
            EXPECT_EQ(n.child, static_cast<DWORD>(CHILDID_SELF));
            EXPECT_TRUE(n.property == PROPID_ACC_NAME);
            named[n.control] = n.name;
        }
        EXPECT_EQ(named, expected);
        EXPECT_EQ(named[window.Control("Memo2")], L"\uC218\uC2E0 \uB0B4\uC6A9");
        EXPECT_EQ(named[window.Control("Edit3")], L"\uC11C\uBC84 \uD3EC\uD2B8");
        // As long as the window lives no name may be withdrawn; the withdrawals checked below must
        // come from its destruction.
        EXPECT_TRUE(annotations.cleared.empty());
    }
    std::vector<HWND> names;
    for (const auto &entry : expected)
        names.push_back(entry.first);
    // The map yields its handles in ascending order, so sorting the withdrawn ones makes the
    // comparison independent of the order of destruction. A name withdrawn twice or not at all
    // still makes the lists differ.
    std::sort(annotations.cleared.begin(), annotations.cleared.end());
    EXPECT_EQ(annotations.cleared, names);
    EXPECT_EQ(annotations.references, 1u);
}

TEST(AccessibleNamesTest, AScreenReaderGetsTheNameFromTheSystemsAnnotationService)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    void *made = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &made));
    auto *service = static_cast<IAccPropServices *>(made);
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HRESULT annotated = service->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                      PROPID_ACC_NAME, L"probe");
    DestroyWindow(probe);
    service->Release();
    if (annotated == E_NOTIMPL)
        GTEST_SKIP() << "this system's annotation service names nothing (Wine's is a stub)";
    ASSERT_HRESULT_SUCCEEDED(annotated);

    FormWindow form(Unit1Form);
    for (const FormControl &control : Unit1Form) {
        if (!*control.accessibleName)
            continue;
        IAccessible *object = nullptr;
        ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(form.Control(control.name),
                                                            static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                            reinterpret_cast<void **>(&object)));
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(self, &name), S_OK) << control.name;
        EXPECT_EQ(std::wstring(name ? name : L""), control.accessibleName) << control.name;
        SysFreeString(name);
        object->Release();
    }
}

TEST_F(WindowTest, TextBoxesTakeEnterButLeaveTabToTheDialogManager)
{
    // Puts the question as the dialog manager does, with the key in wParam and the key message
    // behind lParam, since the answer may differ from key to key.
    const auto code = [](HWND control, WPARAM key) {
        MSG message{control, WM_KEYDOWN, key, 0, 0, {}};
        return SendMessageW(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&message));
    };
    for (const char *memo : {"Memo1", "Memo2", "Memo3"}) {
        HWND control = form.Control(memo);
        // With either flag set, the dialog manager would leave Tab to the text box and the user
        // could not move on to the next control by keyboard.
        EXPECT_EQ(code(control, VK_TAB) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), 0) << memo;
        // Claiming the key for Enter sends it to the box as a line break; otherwise the dialog
        // manager would use it for the default button.
        EXPECT_NE(code(control, VK_RETURN) & DLGC_WANTALLKEYS, 0) << memo;
    }
}

TEST(UiSynchronizerTest, APlainModalLoopRunsHandOffs)
{
    // A message box's modal loop only gets and dispatches messages: the
    // hand-off must come as a window message for it to run there.
    UiSynchronizer synchronizer;
    const DWORD windowThread = GetCurrentThreadId();
    bool ran = false;
    std::jthread listener([&](std::stop_token stop) {
        auto handOff = QueueWork(synchronizer, [&] { ran = GetCurrentThreadId() == windowThread; });
        synchronizer.Await(*handOff, stop);
        PostThreadMessageW(windowThread, WM_QUIT, 0, 0);
    });
    MSG message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const UINT_PTR tick = SetTimer(nullptr, 0, 100, nullptr);  // bounds each wait for a message
    while (std::chrono::steady_clock::now() < deadline && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    KillTimer(nullptr, tick);
    EXPECT_TRUE(ran);
}

TEST(UiSynchronizerTest, AnEventPassRunsHandOffsAndLeavesAQuitToTheLoop)
{
    UiSynchronizer synchronizer;
    std::atomic<bool> queued = false, done = false;
    std::jthread listener([&](std::stop_token stop) {
        auto handOff = QueueWork(synchronizer, [] {});
        queued = true;
        synchronizer.Await(*handOff, stop);
        done = true;
    });
    while (!queued)
        std::this_thread::yield();
    PostQuitMessage(3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline)
        TApplication::ProcessMessages();
    EXPECT_TRUE(done);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

TEST(UiSynchronizerTest, AHandOffWakesTheWindowOnceAndTheReplyWaitStillRunsIt)
{
    // Each wake-up is a round trip to the Wine server: the posted message
    // wakes every message loop, and the queue's socket is signalled only
    // inside the reply wait, which reads no messages.
    UiSynchronizer synchronizer;
    std::atomic<int> ran = 0;
    std::stop_source stop;
    auto listener = HandOverFromAnotherThread(
        synchronizer, [&] { ++ran; }, stop.get_token());
    // The message is waited for, not taken.
    MSG message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && std::chrono::steady_clock::now() < deadline)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLPOSTMESSAGE);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(readable(synchronizer.Handle(), 50)) << "a second wake-up for one hand-off";
    ASSERT_TRUE(pumpUntil([&] { return ran == 1; }));
    ASSERT_EQ(listener.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(listener.get());

    // Inside the reply wait, work from the listener runs; here it brings the reply.
    LoopbackPeer target;
    TIdUDPClient client;
    client.Host = "127.0.0.1";
    client.Port = target.Port();
    client.Send("x");
    auto sent = target.Receive();
    ASSERT_TRUE(sent);
    auto answering = HandOverFromAnotherThread(
        synchronizer, [&] { target.SendTo(sent->fromPort, "from the wait"); }, stop.get_token());
    EXPECT_EQ(client.ReceiveString(5000, &synchronizer), "from the wait");
    stop.request_stop();  // lets the caller go should the wait have failed
    synchronizer.WakeWaiters();
    ASSERT_EQ(answering.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(answering.get());
    TApplication::ProcessMessages();  // the posted wake-up finds nothing more to run
}

TEST(UiSynchronizerTest, AHandOffPendingWhenItsListenerStopsIsWithdrawnAndNeverRuns)
{
    // Shutdown: the window thread waits for the listener and pumps nothing,
    // so the listener must be able to give up a hand-off not yet taken.
    UiSynchronizer synchronizer;
    std::atomic<bool> ran = false;
    std::atomic<int> result = -1;
    std::stop_source stop;
    std::atomic<bool> queued = false;
    std::thread listener([&] {
        auto handOff = QueueWork(synchronizer, [&] { ran = true; });
        queued = true;
        result = synchronizer.Await(*handOff, stop.get_token());
    });
    while (!queued)
        std::this_thread::yield();
    stop.request_stop();
    synchronizer.WakeWaiters();
    listener.join();  // hangs here if the stop is not heard
    EXPECT_EQ(result, 0);
    TApplication::ProcessMessages();  // the posted wake-up finds nothing to run
    EXPECT_FALSE(ran);
}

struct SeenBox {
    std::wstring caption, text, ok;
    bool icon = false;
    int buttons = 0;
    // Whether the fonts of the text and of OK have a glyph for every character of theirs.
    bool textDrawn = false, okDrawn = false;
};

bool drawnInItsFont(HWND control, const std::wstring &text)
{
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!handle)
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    else if (!GetObjectW(handle, sizeof font, &font))
        return false;
    return DrawsEvery(font, text);
}

// The dialog box of this process on screen (the last one the system lists),
// or null.
HWND shownBoxOfThisProcess()
{
    HWND box = nullptr;
    for (HWND w = FindWindowW(L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w))
            box = w;
    }
    return box;
}

// On a thread of its own: waits (bounded) for a message box of this process,
// reads it as a user sees it, optionally waits for `before` to hold, then
// presses its OK button.
SeenBox confirmBox(const std::function<bool()> &before = [] { return true; })
{
    SeenBox seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HWND box = nullptr;
    // Polled, bounded by the deadline; a box found is confirmed in any case,
    // so a failing test ends instead of hanging in the box.
    while (std::chrono::steady_clock::now() < deadline) {
        box = shownBoxOfThisProcess();
        // A box is read once its OK button is there: it may show before it is complete.
        if (box && GetDlgItem(box, IDOK) && before())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!box)
        return seen;
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    seen.caption = text;
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    seen.text = text;
    seen.textDrawn = drawnInItsFont(GetDlgItem(box, 0xFFFF), seen.text);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        if (std::wstring(cls) == L"Button")
            ++seen.buttons;
        if (std::wstring(cls) == L"Button" && GetDlgCtrlID(child) == IDOK) {
            wchar_t ok[64] = {};
            GetWindowTextW(child, ok, 64);
            seen.ok = ok;
            seen.okDrawn = drawnInItsFont(child, seen.ok);
        }
        if (std::wstring(cls) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON
            && IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0))
            seen.icon = true;
    }
    // Pressed until it goes, bounded: a press the box was not ready for is lost.
    const auto closeBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (IsWindow(box) && std::chrono::steady_clock::now() < closeBy) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
}

const std::wstring OwnTitle = L"toolkit_win32_test";

TEST(MessageBoxes, TheBoxShowsItsTextUpToTheFirstZeroWithoutAnIconUnderTheTitle)
{
    // Started before the box opens, and on another thread, because Show holds this one until
    // somebody closes the box.
    auto seen = std::async(std::launch::async, [] { return confirmBox(); });
    // Five units are passed: a character, the line feed, a character, the zero and one more. The
    // first three are to be shown; the explicit length is what brings the zero into the string.
    ModalMessageBox().Show(std::u16string(u"\uC55E\n\uC904\0\uB4A4", 5));
    const SeenBox box = seen.get();
    EXPECT_EQ(box.caption, OwnTitle);
    // Its text control holds the lines with CR LF, as every EDIT does.
    EXPECT_EQ(box.text, L"\uC55E\r\n\uC904");
    EXPECT_FALSE(box.icon);
    EXPECT_EQ(box.buttons, 1);
}

TEST(MessageBoxes, OkIsTheSystemsOwnWordForItInTheUsersLanguage)
{
    // The system's own message box, in this same process and language.
    auto system = std::async(std::launch::async, [] { return confirmBox(); });
    MessageBoxW(nullptr, L"system", L"system", MB_OK);
    const std::wstring systemOk = system.get().ok;
    ASSERT_FALSE(systemOk.empty());

    auto seen = std::async(std::launch::async, [] { return confirmBox(); });
    ModalMessageBox().Show(u"\uD655\uC778");
    const SeenBox box = seen.get();
    EXPECT_EQ(box.ok, systemOk);
    // And that word is the language's: Korean where the user's language is.
    const LANGID language = PRIMARYLANGID(GetUserDefaultUILanguage());
    if (language == LANG_KOREAN) {
        EXPECT_EQ(box.ok, L"\uD655\uC778");
    } else if (language == LANG_ENGLISH) {
        EXPECT_EQ(box.ok, L"OK");
    }
}

TEST(MessageBoxes, TheBoxDrawsItsHangulAndItsOkWithAFaceThatHasTheirGlyphs)
{
    for (const char16_t *text :
         {u"\uC1A1\uC2E0\uC744 \uC131\uACF5\uD588\uC2B5\uB2C8\uB2E4\n\uC751\uB2F5 \uB0B4\uC6A9 : ", u"plain"}) {
        auto seen = std::async(std::launch::async, [] { return confirmBox(); });
        ModalMessageBox().Show(text);
        const SeenBox box = seen.get();
        EXPECT_TRUE(box.textDrawn) << testing::PrintToString(std::u16string(text));
        EXPECT_TRUE(box.okDrawn) << testing::PrintToString(FromWide(box.ok));
    }
}

TEST(MessageBoxes, TheStandardExceptionDisplayHasTheErrorIconAndAFullStop)
{
    const struct {
        const char *message;
        const wchar_t *shown;
    } cases[] = {{"Socket Error # 10048", L"Socket Error # 10048."},
                 {"ends in a stop.", L"ends in a stop."},
                 {"ends in a bang!", L"ends in a bang!"}};
    for (const auto &c : cases) {
        auto seen = std::async(std::launch::async, [] { return confirmBox(); });
        TApplication::ShowException(std::runtime_error(c.message));
        const SeenBox box = seen.get();
        EXPECT_EQ(box.caption, OwnTitle);
        EXPECT_EQ(box.text, c.shown);
        EXPECT_TRUE(box.icon) << c.message;
        EXPECT_EQ(box.buttons, 1);
    }
}

TEST(MessageBoxes, ABoxMovedToAMonitorOfAnotherDpiScalesItsButtonAndFont)
{
    struct Sizes {
        SIZE before{}, after{};
        int fontBefore = 0, fontAfter = 0;
    };
    const auto okSize = [](HWND box) {
        RECT r;
        GetWindowRect(GetDlgItem(box, IDOK), &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    auto seen = std::async(std::launch::async, [&] {
        Sizes sizes;
        confirmBox([&] {
            HWND box = shownBoxOfThisProcess();
            if (!box)
                return false;
            const UINT dpi = DisplayScale::Of(box);
            sizes.before = okSize(box);
            sizes.fontBefore = fontHeight(GetDlgItem(box, MessageDialog::TextId));
            RECT suggested;
            GetWindowRect(box, &suggested);
            SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(dpi * 3 / 2, dpi * 3 / 2),
                         reinterpret_cast<LPARAM>(&suggested));
            sizes.after = okSize(box);
            sizes.fontAfter = fontHeight(GetDlgItem(box, MessageDialog::TextId));
            return true;
        });
        return sizes;
    });
    ModalMessageBox().Show(u"\uD06C\uAE30");
    const Sizes sizes = seen.get();
    EXPECT_NEAR(sizes.after.cx, sizes.before.cx * 1.5, 1);
    EXPECT_NEAR(sizes.after.cy, sizes.before.cy * 1.5, 1);
    EXPECT_NEAR(sizes.fontAfter, sizes.fontBefore * 1.5, 1);
    EXPECT_NE(sizes.fontBefore, 0);
}

TEST(MessageBoxes, TheBoxsFontGoesWhenItsControlsHaveTheNextAndTheLastGoesWithTheBox)
{
    struct Fonts {
        HFONT before = nullptr, after = nullptr;
        DWORD beforeAfterwards = 0, afterAfterwards = 0;  // their types once replaced
    };
    auto seen = std::async(std::launch::async, [] {
        Fonts fonts;
        confirmBox([&] {
            HWND box = shownBoxOfThisProcess();
            if (!box)
                return false;
            fonts.before = fontOf(GetDlgItem(box, IDOK));
            const UINT dpi = DisplayScale::Of(box) * 3 / 2;
            RECT suggested;
            GetWindowRect(box, &suggested);
            SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            fonts.after = fontOf(GetDlgItem(box, IDOK));
            fonts.beforeAfterwards = GetObjectType(fonts.before);
            fonts.afterAfterwards = GetObjectType(fonts.after);
            return true;
        });
        return fonts;
    });
    ModalMessageBox().Show(u"\uAE00\uAF34");
    const Fonts fonts = seen.get();
    ASSERT_NE(fonts.before, nullptr);
    EXPECT_EQ(fonts.beforeAfterwards, 0u);
    EXPECT_EQ(fonts.afterAfterwards, static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetObjectType(fonts.after), 0u);
}

TEST(MessageBoxes, HandOffsRunWhileABoxIsOpen)
{
    UiSynchronizer synchronizer;
    std::atomic<bool> ran = false;
    std::jthread listener([&](std::stop_token stop) {
        auto handOff = QueueWork(synchronizer, [&] { ran = true; });
        synchronizer.Await(*handOff, stop);
    });
    // The box is confirmed only once the hand-off has run inside its modal loop.
    auto seen = std::async(std::launch::async, [&] { return confirmBox([&] { return ran.load(); }); });
    ModalMessageBox().Show(u"open");
    seen.get();
    EXPECT_TRUE(ran);
}

}  // namespace
