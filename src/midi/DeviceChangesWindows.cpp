#include "DeviceChangesWindows.h"

#include <windows.h>

#include <dbt.h>

namespace
{
// KSCATEGORY_AUDIO: the kernel-streaming filters WinMM's MIDI ports are made from.
const GUID audioInterfaces = { 0x6994ad04, 0x93ef, 0x11d0, { 0xa3, 0xcc, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96 } };

const wchar_t* className() { return L"TamrinDeviceChanges"; }

bool changesPorts (WPARAM event)
{
    // Arrivals and removals of the interfaces registered for; DBT_DEVNODES_CHANGED
    // says only that something changed. Queries, cancellations and the rest change nothing.
    return event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE || event == DBT_DEVNODES_CHANGED;
}

// An interface's path is its device's instance, then its class and reference:
// "\\?\USB#VID_1234&PID_5678&MI_01#7&1a2b#{6994ad04-...}\global". The ports'
// paths and the removed interface's may differ in class and case; the device is the same.
juce::String devicePart (const juce::String& interfacePath)
{
    auto classStart = interfacePath.lastIndexOf ("#{");
    return (classStart > 0 ? interfacePath.substring (0, classStart) : interfacePath).toUpperCase();
}

juce::String lastError (const char* what)
{
    return juce::String (what) + " failed (" + juce::String ((int) GetLastError()) + ")";
}
} // namespace

struct DeviceChanges::Window
{
    HWND handle = nullptr;
    HDEVNOTIFY registration = nullptr;

    static LRESULT CALLBACK windowProc (HWND h, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_DEVICECHANGE && changesPorts (wParam))
            if (auto* owner = reinterpret_cast<DeviceChanges*> (GetWindowLongPtrW (h, GWLP_USERDATA)))
            {
                auto* device = reinterpret_cast<const DEV_BROADCAST_HDR*> (lParam);

                if (wParam == DBT_DEVICEREMOVECOMPLETE && device != nullptr && device->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
                    owner->deviceRemoved (reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*> (device)->dbcc_name);

                owner->onChange();
            }

        // TRUE also answers a query to remove a device: we never refuse one.
        return message == WM_DEVICECHANGE ? TRUE : DefWindowProcW (h, message, wParam, lParam);
    }
};

DeviceChanges::DeviceChanges (std::function<void()> changeCallback)
    : onChange (std::move (changeCallback))
    , window (std::make_unique<Window>())
{
    auto instance = GetModuleHandleW (nullptr);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof (windowClass);
    windowClass.lpfnWndProc = Window::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className();

    // A second watcher in the process finds the class already there.
    if (RegisterClassExW (&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        error = lastError ("RegisterClassExW");
        return;
    }

    // Message-only: never shown, no part of the desktop's windows (nor of those Windows waits for at the session's end).
    window->handle = CreateWindowExW (0, className(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);

    if (window->handle == nullptr)
    {
        error = lastError ("CreateWindowExW");
        return;
    }

    SetWindowLongPtrW (window->handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (this));

    // Broadcasts do not reach a message-only window; notices of the interfaces registered for do.
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof (filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = audioInterfaces;

    window->registration = RegisterDeviceNotificationW (window->handle, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);

    if (window->registration == nullptr)
        error = lastError ("RegisterDeviceNotificationW");
}

DeviceChanges::~DeviceChanges()
{
    if (window->registration != nullptr)
        UnregisterDeviceNotification (window->registration);

    // Notices already queued for it are dropped with the window.
    if (window->handle != nullptr)
        DestroyWindow (window->handle);
}

void DeviceChanges::deviceRemoved (const juce::String& interfacePath)
{
    // A device with several interfaces goes once for each: any count above the last one read is a new appearance.
    if (interfacePath.isNotEmpty())
        ++departures[devicePart (interfacePath)];
}

int DeviceChanges::getDepartures (const juce::String& portIdentifier) const
{
    auto found = departures.find (devicePart (portIdentifier));
    return found != departures.end() ? found->second : 0;
}

void* DeviceChanges::getWindowHandle() const
{
    return window->handle;
}
