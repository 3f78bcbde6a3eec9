#pragma once

#include "linux/accessibility/AtspiVocabulary.h"
#include "linux/bus/BusConnection.h"
#include "testing/MessageQueue.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** What a desktop runs for screen readers, played on a private bus in the
    test's own process, where it answers while the test runs the message loop:
    at-spi2-core's bus launcher (org.a11y.Bus: the accessibility bus's
    address, and org.a11y.Status), its registry (Socket.Embed, which an
    application joins), and a screen reader that reads the application's
    objects as readers do and writes down every event it hears.

    The accessibility bus is the same private bus as the session bus.
*/
class DesktopAccessibility
{
public:
    explicit DesktopAccessibility (const juce::String& busAddress);
    ~DesktopAccessibility();

    bool isConnected() const { return bus != nullptr; }

    //==============================================================================
    /** The launcher takes its name, with accessibility on or off. */
    void startLauncher (bool isEnabled, bool screenReaderEnabled = false);
    void stopLauncher();

    /** As a screen reader starting or stopping sets them: announced as they change. */
    void setStatus (bool isEnabled, bool screenReaderEnabled);

    /** A registry started again says so, from a connection of its own as a
        new process has; the calls to the registry's name still reach this one.
    */
    void announceRegistry();

    int embeds = 0;
    bool answersEmbed = true; // false: a registry that takes the call and never answers it
    std::string application;  // the bus name of the application that joined last

    /** Runs the message loop until the condition holds, for a while at most. */
    bool waitFor (const std::function<bool()>& condition);

    /** Once another connection is on the bus (the application's), every
        other connection on it answers a ping, three times over:
        by then each has acted on what it had been sent before, on the answers
        to what it asked then, and on those answers' own; false if one never
        answers. What has not happened by then is not coming.
    */
    bool everyoneHasAnswered();

    //==============================================================================
    /** What a call ended with: an error's name and message, or the reply as text. */
    struct Answer
    {
        std::string error;
        std::string value;
    };

    /** A request as a reader makes it, to the application's object at path:
        "get Value.CurrentValue", "set Value.CurrentValue d 7",
        "call Action.DoAction i 0", "call Component.GetExtents u 0".
    */
    Answer ask (const std::string& path, const std::string& request);

    Answer call (const std::string& path, const std::string& interface, const std::string& member, const std::function<void (sd_bus_message*)>& append = {});

    /** The path of the application's object a reader knows as "role 'name'" ("slider 'Sensitivity (dB)'"), or "". */
    std::string find (const std::string& label);

    /** "role 'name'" of the object at the path. */
    std::string labelOf (const std::string& path);

    /** The application's tree as GetChildren, GetRoleName, Name, GetState and
        the Value give it: one line an object, indented by depth.
    */
    std::vector<std::string> readTree();

    /** The events heard since the last take, once the application has
        announced what it had to: "radio button 'Split': checked on".
    */
    std::vector<std::string> takeEvents();

private:
    struct Heard
    {
        std::string path, interface, member, detail;
        int detail1 = 0;
        std::string value;
    };

    /** Sends the request, which it takes, and runs the loop for its reply: nullptr if none came. */
    sd_bus_message* replyTo (sd_bus_message* request);

    std::string textOf (sd_bus_message* m, bool statesAsNames);
    std::string textOfOne (sd_bus_message* m, bool statesAsNames);
    std::vector<std::string> childrenOf (const std::string& path);
    void readTree (const std::string& path, int depth, std::vector<std::string>& lines);
    std::vector<std::string> otherConnections();

    static int onSignal (sd_bus_message* m, void* self, sd_bus_error*);
    static int getAddress (sd_bus_message* m, void* self, sd_bus_error*);
    static int getStatus (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self, sd_bus_error*);
    static int setStatusProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* value, void* self, sd_bus_error*);
    static int embed (sd_bus_message* m, void* self, sd_bus_error*);

    juce::String address;
    std::unique_ptr<BusConnection> bus;
    std::unique_ptr<BusConnection> restartedRegistry;
    std::vector<sd_bus_slot*> slots;
    sd_bus_slot* launcherObject = nullptr;
    bool isEnabled = false, screenReaderEnabled = false;
    std::vector<Heard> heard;
    std::map<std::string, std::string> labels;

    JUCE_DECLARE_NON_COPYABLE (DesktopAccessibility)
};
