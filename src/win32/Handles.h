#pragma once

#include <windows.h>

#include <objbase.h>

#include <utility>

// Owners of the system's objects that the window makes: each gives its
// object back exactly once, when it goes or takes another, and moving one
// moves the duty with it.

// A handle freed with `Free`; null: none.
template <class Handle, auto Free>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle &&other) noexcept : handle_(other.release()) {}
    UniqueHandle &operator=(UniqueHandle &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Frees the handle held, after taking `handle`.
    void reset(Handle handle = nullptr)
    {
        if (Handle old = std::exchange(handle_, handle); old && old != handle)
            Free(old);
    }
    // The handle, no longer freed here.
    Handle release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

inline void DeleteGdiObject(HGDIOBJ object)
{
    DeleteObject(object);
}

using FontHandle = UniqueHandle<HFONT, DeleteGdiObject>;

// One reference to a COM object; null: none.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over the reference `owned` came with.
    explicit ComPtr(Interface *owned) : object_(owned) {}
    // A reference of its own to an object its caller keeps.
    static ComPtr Share(Interface *object)
    {
        if (object)
            object->AddRef();
        return ComPtr(object);
    }
    ~ComPtr() { reset(); }
    ComPtr(ComPtr &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr &operator=(ComPtr &&other) noexcept
    {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;

    Interface *get() const { return object_; }
    Interface *operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void reset()
    {
        if (Interface *old = std::exchange(object_, nullptr))
            old->Release();
    }

private:
    Interface *object_ = nullptr;
};

// The calling thread in a single-threaded COM apartment while this lives.
// S_FALSE (already in it) still needs leaving once; a failure needs none.
class ComApartment {
public:
    ComApartment() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        if (joined_)
            CoUninitialize();
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool joined_;
};

// A window's device context while this lives, given back with the object it
// had selected before the first Select.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc()
    {
        if (selected_)
            SelectObject(dc_, before_);
        ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc &) = delete;
    WindowDc &operator=(const WindowDc &) = delete;

    void Select(HGDIOBJ object)
    {
        HGDIOBJ was = SelectObject(dc_, object);
        if (!selected_) {
            before_ = was;
            selected_ = true;
        }
    }
    operator HDC() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ before_ = nullptr;
    bool selected_ = false;
};
