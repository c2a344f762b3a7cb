#pragma once

#include "Handles.h"

#include <windows.h>

#include <vector>

struct IAccPropServices;

// What screen readers call the controls: an accessible name given to each
// control's window through the system's annotation service (Dynamic
// Annotation), which the system's own accessible objects of the controls,
// and UI Automation through them, report as the name. Text boxes have no
// label to take a name from, so a name of their own is the only way they
// get one. Where the service is missing, the controls keep the names the
// system gives them.
class AccessibleNames {
public:
    // On the window thread, which it joins to a single-threaded COM
    // apartment; with the system's annotation service, or with `service`.
    explicit AccessibleNames(IAccPropServices *service = nullptr);
    ~AccessibleNames();
    AccessibleNames(const AccessibleNames &) = delete;
    AccessibleNames &operator=(const AccessibleNames &) = delete;

    void Name(HWND control, const wchar_t *name);
    // Withdraws every name given, before the controls go.
    void Clear();

private:
    ComApartment apartment_;  // left after the service is released
    ComPtr<IAccPropServices> service_;
    std::vector<HWND> named_;
};
