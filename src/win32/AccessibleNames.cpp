#include "AccessibleNames.h"

// The service's and the property's GUIDs are defined here, once: libuuid
// and liboleacc both define some of the same ones.
#include <initguid.h>
#include <oleacc.h>

AccessibleNames::AccessibleNames(IAccPropServices *service)
{
    if (service) {
        service_ = ComPtr<IAccPropServices>::Share(service);
        return;
    }
    void *made = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &made)))
        service_ = ComPtr<IAccPropServices>(static_cast<IAccPropServices *>(made));
}

AccessibleNames::~AccessibleNames()
{
    Clear();
}

void AccessibleNames::Name(HWND control, const wchar_t *name)
{
    if (!service_ || !name || !*name)
        return;
    if (SUCCEEDED(
            service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name)))
        named_.push_back(control);
}

void AccessibleNames::Clear()
{
    const MSAAPROPID name = PROPID_ACC_NAME;
    for (HWND control : named_)
        service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    named_.clear();
}
