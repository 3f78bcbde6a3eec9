#pragma once

#include <juce_core/juce_core.h>

/** Who a program is to its single instance: the names the instance lock, the
    session bus and the messages a person reads go by. The program passes its
    own; the layer knows none.
*/
struct ProgramIdentity
{
    juce::String name;       // as a person reads it in messages: "Text Editor"
    juce::String fileName;   // the instance lock's file, without ".lock": "text-editor"
    juce::String busName;    // the open window's well-known name on the session bus
    juce::String objectPath; // its object there, with the desktops' application interface
    juce::String maker;      // Windows: the folder of the user's local application data the lock is in
};
