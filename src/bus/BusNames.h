#pragma once

/** Where the open window answers on the user's session bus: its well-known
    name (the application's id), its object, the object's own interface, and
    the desktops' standard one through which a launch brings the window back.
*/
namespace BusNames
{
constexpr const char* service = "com.vantrel.TamrinMirovel";
constexpr const char* objectPath = "/com/vantrel/TamrinMirovel";
constexpr const char* interface = "com.vantrel.TamrinMirovel.Amplifier";
constexpr const char* applicationInterface = "org.freedesktop.Application";
} // namespace BusNames
