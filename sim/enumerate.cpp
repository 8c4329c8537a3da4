// hidapi's enumeration over the simulated controller, and the switch that
// lets a test attach a controller this user may not open.
#include "sim/sim.h"

#include <hidapi/hidapi.h>

#include "sim/controller.h"

static bool OpenDenied;  // the device node refuses this user

void SimClearOpenDenied()
{
    OpenDenied = false;
}

void SimSetOpenDenied(bool denied)
{
    SimGuard guard;
    OpenDenied = denied;
}

bool SimOpenIsDeniedLocked()
{
    return OpenDenied && SimControllerPresentLocked();
}

bool SimOpenIsDenied()
{
    SimGuard guard;
    return SimOpenIsDeniedLocked();
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id)
{
    SimGuard guard;
    SimInitLocked();
    SimCatchUp(SimClock::now());  // a loose cable may be back by now
    if (!SimControllerPresentLocked() || (vendor_id != 0 && vendor_id != SIM_VENDOR_ID) ||
        (product_id != 0 && product_id != SIM_PRODUCT_ID))
        return nullptr;
    auto *info = new hid_device_info{};
    static const char path[] = "/dev/hidraw0";
    info->path = new char[sizeof path];
    for (size_t i = 0; i < sizeof path; i++)
        info->path[i] = path[i];
    info->vendor_id = SIM_VENDOR_ID;
    info->product_id = SIM_PRODUCT_ID;
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    info->next = nullptr;
    return info;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs != nullptr) {
        hid_device_info *next = devs->next;
        delete[] devs->path;
        delete devs;
        devs = next;
    }
}
