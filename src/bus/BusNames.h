#pragma once

/** Where the open window answers on the user's session bus: its well-known
    name (the application's id), its object and the object's interface.
*/
namespace BusNames
{
constexpr const char* service = "com.vantrel.TamrinMirovel";
constexpr const char* objectPath = "/com/vantrel/TamrinMirovel";
constexpr const char* interface = "com.vantrel.TamrinMirovel.Amplifier";
} // namespace BusNames
