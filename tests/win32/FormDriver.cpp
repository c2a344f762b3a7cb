// Drives the Windows udptester from outside, as a user's tools would: finds
// its windows, reads and writes their texts with window messages, clicks by
// posting BM_CLICK (a sent click would block until the modal box it opens is
// closed), presses Tab by posting the key, and reads and confirms message
// boxes (class #32770, text in the STATIC of id 65535, OK = IDOK).
//
// One command a line on stdin, one JSON answer a line on stdout. Handles are
// decimal numbers; texts go in as hexadecimal UTF-16LE and come out as JSON
// strings with \u escapes, so no code page is involved on either side.
//
//   forms                   visible top-level windows captioned "Form1"
//   controls HWND           the window's controls in z-order (= tab walk order)
//   focus HWND              the control id holding the focus in that window's thread
//   text HWND               WM_GETTEXT
//   settext HWND HEX        WM_SETTEXT
//   click HWND              posted BM_CLICK
//   tab HWND                posted Tab key down and up to that control
//   enter HWND              posted Enter key down and up to that control
//   escape HWND             posted Esc key down and up to that control
//   type HWND HEX           posted WM_CHAR for each character
//   paste HWND HEX          the text onto the clipboard (CF_UNICODETEXT), then
//                           all of the control's text selected and WM_PASTE
//   selection HWND          EM_GETSEL: [start, end]
//   select HWND START END   EM_SETSEL
//   ctrl HWND KEY           Ctrl+KEY as keyboard input (SendInput) to the
//                           window's program, made the foreground first
//   clipboard               the clipboard's Unicode text (GetClipboardData), or
//                           null when it holds none
//   boxes                   visible message boxes (#32770): owner, caption,
//                           text and its control's style, icon, buttons and
//                           their places, place
//   raise HWND              brings the window to the top and the foreground
//   zorder                  visible top-level windows, topmost first
//   workarea                the primary screen's work area
//   lineheight HWND         how far the second line of a multi-line EDIT is
//                           below its first, in pixels
//   dpi                     the DPI the driver sees the screen at
//   modules PID             the paths of the modules loaded in that process
//   close HWND              posted WM_CLOSE
//   size HWND W H           resizes the window, position kept
//   resources HEX           the MAINICON group, the version and the manifest of a program file
//   screen                  screen size
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string json(const std::wstring &text)
{
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != L'"' && c != L'\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out + "\"";
}

std::wstring fromHex(const std::string &hex)
{
    std::wstring text;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
        unsigned lo = std::stoul(hex.substr(i, 2), nullptr, 16), hi = std::stoul(hex.substr(i + 2, 2), nullptr, 16);
        text += static_cast<wchar_t>(lo | hi << 8);
    }
    return text;
}

std::string handle(HWND window)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

HWND toHandle(const std::string &text)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(text)));
}

std::wstring windowText(HWND window)
{
    // Sent with a bound, so a hung program fails the test instead of the driver.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return L"";
    // The program may change the text between the two messages (a key it
    // was still to handle): a text that fills the buffer may have been cut,
    // and is read again into a larger one.
    for (std::size_t room = length + 2;; room *= 2) {
        std::wstring text(room, L'\0');
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                                 SMTO_ABORTIFHUNG, 5000, &got))
            return L"";
        if (got + 1 < room) {
            text.resize(got);
            return text;
        }
    }
}

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::string rect(const RECT &r)
{
    std::ostringstream out;
    out << "[" << r.left << "," << r.top << "," << r.right - r.left << "," << r.bottom - r.top << "]";
    return out.str();
}

std::string processOf(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return std::to_string(pid);
}

struct Search {
    const wchar_t *cls, *caption;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    auto &s = *reinterpret_cast<Search *>(data);
    if (IsWindowVisible(window) && (!s.cls || className(window) == s.cls)
        && (!s.caption || windowText(window) == s.caption))
        s.found.push_back(window);
    return TRUE;
}

std::vector<HWND> topLevel(const wchar_t *cls, const wchar_t *caption)
{
    Search search{cls, caption, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What a program file holds: its MAINICON icon group and its version.
std::string resources(const std::wstring &path)
{
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return "{\"error\":\"cannot open the program file\"}";
    const bool icon = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14)) != nullptr;  // RT_GROUP_ICON
    std::string manifest = "null";
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {  // RT_MANIFEST 1
        const char *bytes = static_cast<const char *>(LockResource(LoadResource(module, found)));
        const std::string text(bytes, SizeofResource(module, found));
        std::wstring wide;
        for (unsigned char c : text)
            wide += static_cast<wchar_t>(c);  // the tests read it as XML; its markup is ASCII
        manifest = json(wide);
    }
    FreeLibrary(module);
    std::string version = "null";
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!data.empty() && GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data())
        && VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed) {
        char text[64];
        std::snprintf(text, sizeof text, "\"%u.%u.%u.%u\"", HIWORD(fixed->dwFileVersionMS),
                      LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        version = text;
    }
    return std::string("{\"mainicon\":") + (icon ? "true" : "false") + ",\"version\":" + version
           + ",\"manifest\":" + manifest + "}";
}

// The paths of the modules loaded in a process.
std::string modules(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return "{\"error\":\"cannot open the process\"}";
    std::vector<HMODULE> loaded(256);
    DWORD needed = 0;
    std::string out = "[";
    if (EnumProcessModules(process, loaded.data(), static_cast<DWORD>(loaded.size() * sizeof(HMODULE)), &needed)) {
        loaded.resize(std::min<std::size_t>(loaded.size(), needed / sizeof(HMODULE)));
        for (HMODULE module : loaded) {
            wchar_t path[MAX_PATH] = {};
            GetModuleFileNameExW(process, module, path, MAX_PATH);
            if (out.size() > 1)
                out += ',';
            out += json(path);
        }
    }
    CloseHandle(process);
    return out + "]";
}

std::string forms()
{
    std::string out = "[";
    for (HWND form : topLevel(nullptr, L"Form1")) {
        RECT outer, client;
        GetWindowRect(form, &outer);
        GetClientRect(form, &client);
        MapWindowPoints(form, nullptr, reinterpret_cast<POINT *>(&client), 2);
        out += std::string(out.size() > 1 ? "," : "") + "{\"hwnd\":" + handle(form) + ",\"pid\":" + processOf(form)
               + ",\"outer\":" + rect(outer) + ",\"client\":" + rect(client)
               + ",\"style\":" + std::to_string(GetWindowLongW(form, GWL_STYLE))

               + "}";
    }
    return out + "]";
}

std::string controls(HWND form)
{
    std::string out = "[";
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT *>(&r), 2);
        out += std::string(out.size() > 1 ? "," : "") + "{\"hwnd\":" + handle(child)
               + ",\"id\":" + std::to_string(GetDlgCtrlID(child)) + ",\"class\":" + json(className(child))
               + ",\"text\":" + json(windowText(child)) + ",\"rect\":" + rect(r)
               + ",\"style\":" + std::to_string(static_cast<unsigned>(GetWindowLongW(child, GWL_STYLE)))
               + ",\"exstyle\":" + std::to_string(static_cast<unsigned>(GetWindowLongW(child, GWL_EXSTYLE))) + "}";
    }
    return out + "]";
}

std::string focus(HWND form)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info) || !info.hwndFocus)
        return "null";
    return std::to_string(GetDlgCtrlID(info.hwndFocus));
}

// The narrowest a title bar can be that shows the window's title in the
// system's caption font beside a small icon and three caption buttons,
// frame included.
int titleNeeds(HWND window)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HDC dc = GetDC(window);
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HGDIOBJ before = SelectObject(dc, font);
    const std::wstring title = windowText(window);
    SIZE size{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &size);
    SelectObject(dc, before);
    DeleteObject(font);
    ReleaseDC(window, dc);
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frame = (outer.right - outer.left) - client.right;
    return frame + GetSystemMetrics(SM_CXSMICON) + size.cx + 3 * metrics.iCaptionWidth;
}

std::string boxes()
{
    std::string out = "[";
    for (HWND box : topLevel(L"#32770", nullptr)) {
        std::string buttons = "[";
        bool icon = false;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (className(child) == L"Button") {
                RECT place;
                GetWindowRect(child, &place);
                buttons += std::string(buttons.size() > 1 ? "," : "") + "{\"id\":" + std::to_string(GetDlgCtrlID(child))
                           + ",\"text\":" + json(windowText(child)) + ",\"hwnd\":" + handle(child)
                           + ",\"rect\":" + rect(place) + "}";
            }
            if (className(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON
                && IsWindowVisible(child)) {
                DWORD_PTR shown = 0;
                SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &shown);
                RECT r;
                GetWindowRect(child, &r);
                icon = icon || (shown != 0 && r.right > r.left);
            }
        }
        RECT r;
        GetWindowRect(box, &r);
        out += std::string(out.size() > 1 ? "," : "") + "{\"hwnd\":" + handle(box) + ",\"pid\":" + processOf(box)
               + ",\"owner\":" + handle(GetWindow(box, GW_OWNER)) + ",\"caption\":" + json(windowText(box))
               + ",\"text\":" + json(windowText(GetDlgItem(box, 0xFFFF))) + ",\"textStyle\":"
               + std::to_string(static_cast<unsigned>(GetWindowLongW(GetDlgItem(box, 0xFFFF), GWL_STYLE)))
               + ",\"titleNeeds\":" + std::to_string(titleNeeds(box)) + ",\"icon\":" + (icon ? "true" : "false")
               + ",\"buttons\":" + buttons + "]" + ",\"rect\":" + rect(r) + "}";
    }
    return out + "]";
}

// As the keyboard gives it: the key state of the receiving thread holds Ctrl
// while the key goes down, which a posted message cannot do.
bool ctrlKey(HWND control, const std::string &key)
{
    if (key.size() != 1)
        return false;
    SetForegroundWindow(GetAncestor(control, GA_ROOT));
    const WORD keys[] = {VK_CONTROL, static_cast<WORD>(std::toupper(static_cast<unsigned char>(key[0])))};
    INPUT inputs[4] = {};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i < 2 ? i : 3 - i];
        inputs[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    return SendInput(4, inputs, sizeof(INPUT)) == 4;
}

std::string clipboardText()
{
    if (!OpenClipboard(nullptr))
        return "{\"error\":\"cannot open the clipboard\"}";
    std::string out = "null";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
            out = json(text);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

std::string run(const std::string &line)
{
    std::istringstream in(line);
    std::string command, a, b, c;
    in >> command >> a >> b >> c;
    if (command == "forms")
        return forms();
    if (command == "controls")
        return controls(toHandle(a));
    if (command == "focus")
        return focus(toHandle(a));
    if (command == "text")
        return json(windowText(toHandle(a)));
    if (command == "settext") {
        const std::wstring text = fromHex(b);
        DWORD_PTR ok = 0;
        SendMessageTimeoutW(toHandle(a), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                            &ok);
        return ok ? "true" : "false";
    }
    if (command == "click")
        return PostMessageW(toHandle(a), BM_CLICK, 0, 0) ? "true" : "false";
    if (command == "tab" || command == "enter" || command == "escape") {
        const UINT key = command == "tab" ? VK_TAB : command == "enter" ? VK_RETURN : VK_ESCAPE;
        const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        bool ok = PostMessageW(toHandle(a), WM_KEYDOWN, key, 1 | scan << 16)
                  && PostMessageW(toHandle(a), WM_KEYUP, key, 1 | scan << 16 | 3u << 30);
        return ok ? "true" : "false";
    }
    if (command == "type") {
        bool ok = true;
        for (wchar_t c : fromHex(b))
            ok = ok && PostMessageW(toHandle(a), WM_CHAR, c, 1);
        return ok ? "true" : "false";
    }
    if (command == "paste") {
        const std::wstring text = fromHex(b);
        if (!OpenClipboard(nullptr))
            return "false";
        EmptyClipboard();
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        bool ok = data != nullptr;
        if (ok) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t *>(GlobalLock(data)));
            GlobalUnlock(data);
            ok = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
        }
        CloseClipboard();
        DWORD_PTR ignored = 0;
        return ok && SendMessageTimeoutW(toHandle(a), EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 5000, &ignored)
                       && SendMessageTimeoutW(toHandle(a), WM_PASTE, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored)
                   ? "true"
                   : "false";
    }
    if (command == "selection") {
        DWORD_PTR range = 0;
        SendMessageTimeoutW(toHandle(a), EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &range);
        return "[" + std::to_string(LOWORD(range)) + "," + std::to_string(HIWORD(range)) + "]";
    }
    if (command == "select") {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(toHandle(a), EM_SETSEL, std::stoi(b), std::stoi(c), SMTO_ABORTIFHUNG, 5000, &ignored)
                   ? "true"
                   : "false";
    }
    if (command == "ctrl")
        return ctrlKey(toHandle(a), b) ? "true" : "false";
    if (command == "clipboard")
        return clipboardText();
    if (command == "boxes")
        return boxes();
    if (command == "raise") {
        HWND window = toHandle(a);
        bool ok = SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(window);
        return ok ? "true" : "false";
    }
    if (command == "zorder") {
        std::string out = "[";
        for (HWND window : topLevel(nullptr, nullptr)) {
            if (out.size() > 1)
                out += ',';
            out += handle(window);
        }
        return out + "]";
    }
    if (command == "lineheight") {
        HWND edit = toHandle(a);
        DWORD_PTR first = 0, second = 0, start = 0;
        SendMessageTimeoutW(edit, EM_POSFROMCHAR, 0, 0, SMTO_ABORTIFHUNG, 5000, &first);
        SendMessageTimeoutW(edit, EM_LINEINDEX, 1, 0, SMTO_ABORTIFHUNG, 5000, &start);
        SendMessageTimeoutW(edit, EM_POSFROMCHAR, start, 0, SMTO_ABORTIFHUNG, 5000, &second);
        return std::to_string(static_cast<short>(HIWORD(second)) - static_cast<short>(HIWORD(first)));
    }
    if (command == "modules")
        return modules(static_cast<DWORD>(std::stoul(a)));
    if (command == "dpi") {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return std::to_string(dpi);
    }
    if (command == "workarea") {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return rect(area);
    }
    if (command == "close")
        return PostMessageW(toHandle(a), WM_CLOSE, 0, 0) ? "true" : "false";
    if (command == "size") {
        bool ok = SetWindowPos(toHandle(a), nullptr, 0, 0, std::stoi(b), std::stoi(c),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return ok ? "true" : "false";
    }
    if (command == "resources")
        return resources(fromHex(a));
    if (command == "screen")
        return "[" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "," + std::to_string(GetSystemMetrics(SM_CYSCREEN))
               + "]";
    return "{\"error\":\"unknown command\"}";
}

}  // namespace

// Places and sizes in the pixels of the screen, whatever DPI the program
// under test draws at: without this, Windows reports them scaled to 96 DPI.
void seePhysicalPixels()
{
    using SetContext = BOOL(WINAPI *)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32");
    auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    if (!set || !set(perMonitorV2))
        SetProcessDPIAware();
}

int main()
{
    seePhysicalPixels();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "quit")
            break;
        std::string answer;
        try {
            answer = run(line);
        } catch (const std::exception &error) {
            answer = "{\"error\":\"" + std::string(error.what()) + "\"}";
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
