#pragma once

/** What tamrinctl's exit status says; --help and the manual page list them. */
namespace ExitStatus
{
constexpr int done = 0;
constexpr int failure = 1;      // the settings could not be read or saved; the port could not be opened; stdout could not be written
constexpr int badUsage = 2;     // nothing stored or sent
constexpr int noAmplifier = 3;  // no amplifier port, or no MIDI system: nothing sent
constexpr int windowIsOpen = 4; // the panel owns the amplifier and the settings, and cannot be reached (no bus, its name held by another, the bus failed): nothing stored or sent
constexpr int noAnswer = 5;     // the session bus, the open window or the lock did not answer in time; a change that left may still be applied
} // namespace ExitStatus
