/*
 * Puts six functions of its own into the framework's table of X11 calls, so that what the
 * framework writes for a window is completed on its way to the server. Each one alters or adds to
 * the request and calls on to the function it replaced; additions go through X11Properties or Xlib
 * directly and so never come back in here. The table holds plain function pointers, so the
 * functions and the state they share are static: only one Hook may exist at a time, or its
 * functions would call themselves. The first window to get hints or a class also brings the client
 * leader into being, which later windows then name.
 */
#include "WindowManagerHints.h"

#include "X11Properties.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace juce
{
extern const char* const* juce_argv; // the framework's copy of main's argv
extern int juce_argc;
} // namespace juce

// The result points into one of the arguments and lives as long as that does. With no variable,
// "/usr/bin/app" gives "app" and "app" gives itself; a null or empty argv0 gives null, upon which
// setClassHint keeps the framework's own name.
const char* WindowManagerHints::resourceName (const char* resourceNameVariable, const char* argv0)
{
    // As Xt does: the variable wins when set, an empty one included.
    if (resourceNameVariable != nullptr)
        return resourceNameVariable;

    if (argv0 == nullptr || *argv0 == 0)
        return nullptr;

    auto* slash = std::strrchr (argv0, '/');
    return slash != nullptr ? slash + 1 : argv0;
}

#if JUCE_LINUX || JUCE_BSD

#include <unistd.h>

struct WindowManagerHints::Hook
{
    Hook()
    {
        using X11Properties::swapIn;
        frameworkSetWMHints = swapIn (&juce::X11Symbols::xSetWMHints, setWMHints);
        frameworkSetClassHint = swapIn (&juce::X11Symbols::xSetClassHint, setClassHint);
        frameworkChangeProperty = swapIn (&juce::X11Symbols::xChangeProperty, changeProperty);
        frameworkSetWMName = swapIn (&juce::X11Symbols::xSetWMName, setWMName);
        frameworkSetWMIconName = swapIn (&juce::X11Symbols::xSetWMIconName, setWMIconName);
        frameworkSendEvent = swapIn (&juce::X11Symbols::xSendEvent, sendEvent);

        makeFrameworkAtoms();
    }

    /** The framework looks up, without making them, the atoms of the window
        manager's protocols and hints, when the display opens and as it makes
        each window: on a server where no one has made them yet (a window
        started before the window manager) it writes no WM_PROTOCOLS, no
        window type and no decorations, and takes a ping or a close for some
        other message. They are made here, before the first window.
    */
    static void makeFrameworkAtoms()
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        auto* display = windowSystem->getDisplay();

        if (display == nullptr)
            return;

        using Atoms = juce::XWindowSystemUtilities::Atoms;
        // The cast reaches the framework's own table, not a copy: it read these atoms when the
        // display opened, so making them on the server alone would leave its None values in place.
        auto& atoms = const_cast<Atoms&> (windowSystem->getAtoms());

        juce::XWindowSystemUtilities::ScopedXLock xLock;

        auto make = [display] (Atom& atom, const char* name)
        {
            // An atom found earlier stays as it is; the server keeps one number for a name as long
            // as it runs.
            if (atom == None)
                atom = X11Properties::atom (display, name);
        };

        make (atoms.protocols, "WM_PROTOCOLS");
        make (atoms.protocolList[Atoms::TAKE_FOCUS], "WM_TAKE_FOCUS");
        make (atoms.protocolList[Atoms::DELETE_WINDOW], "WM_DELETE_WINDOW");
        make (atoms.protocolList[Atoms::PING], "_NET_WM_PING");
        make (atoms.changeState, "WM_CHANGE_STATE");
        make (atoms.state, "WM_STATE");
        make (atoms.windowType, "_NET_WM_WINDOW_TYPE");
        make (atoms.windowState, "_NET_WM_STATE");
        make (atoms.windowStateHidden, "_NET_WM_STATE_HIDDEN");

        // These the framework looks up by name for each window, so it is enough that the server
        // has them and the results are dropped.
        for (auto* name : { "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE" })
            X11Properties::atom (display, name);
    }

    // The functions go back first, so that no call can ask for the leader while it is being
    // destroyed. The statics are then emptied, and a later Hook starts with a leader of its own.
    ~Hook()
    {
        using X11Properties::putBack;
        putBack (&juce::X11Symbols::xSetWMHints, setWMHints, frameworkSetWMHints);
        putBack (&juce::X11Symbols::xSetClassHint, setClassHint, frameworkSetClassHint);
        putBack (&juce::X11Symbols::xChangeProperty, changeProperty, frameworkChangeProperty);
        putBack (&juce::X11Symbols::xSetWMName, setWMName, frameworkSetWMName);
        putBack (&juce::X11Symbols::xSetWMIconName, setWMIconName, frameworkSetWMIconName);
        putBack (&juce::X11Symbols::xSendEvent, sendEvent, frameworkSendEvent);

        if (leader != None && leaderDisplay != nullptr)
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            XDestroyWindow (leaderDisplay, leader);
            // Sends the request now, as no later one may come to push it out.
            XFlush (leaderDisplay);
        }

        leader = None;
        leaderDisplay = nullptr;
        types.clear();
    }

    static juce::String hostName()
    {
        // A name that is cut short may come without its final zero: the buffer starts as zeros and
        // the last byte is held back, so up to 255 characters stay terminated.
        char name[256] {};

        if (gethostname (name, sizeof (name) - 1) != 0)
            return {};

        return name;
    }

    /** What this client's windows have in common, on a window of its own: it
        stays while windows come and go. Made with the first window.
    */
    static ::Window clientLeader (::Display* display)
    {
        if (leader != None)
            return leader;

        auto root = DefaultRootWindow (display);
        XSetWindowAttributes attributes {};
        // An InputOnly window must have depth 0 and is never drawn, but it can carry properties,
        // which is all that is wanted of it. It is never mapped.
        leader = XCreateWindow (display, root, -1, -1, 1, 1, 0, 0, InputOnly, nullptr, 0, &attributes);
        leaderDisplay = display;

        // Needs `leader` set already, since it writes that value: the leader's WM_CLIENT_LEADER
        // names the leader itself.
        setClientProperties (display, leader);
        X11Properties::setCardinal (display, leader, X11Properties::atom (display, "_NET_WM_PID"), (unsigned long) getpid());

        XClassHint classHint {};
        auto name = className();
        // Held in locals because the class hint only points at the text, which must last until
        // XSetClassHint has returned. A null name becomes an empty string.
        auto res = juce::String (WindowManagerHints::resourceName (std::getenv ("RESOURCE_NAME"), argv0()));
        classHint.res_name = const_cast<char*> (res.toRawUTF8());
        classHint.res_class = const_cast<char*> (name.toRawUTF8());
        XSetClassHint (display, leader, &classHint);
        return leader;
    }

    // Used for the leader and for each window given a class. `leader` must exist by then, or the
    // property would name no window; without a host name WM_CLIENT_MACHINE is left out.
    static void setClientProperties (::Display* display, ::Window window)
    {
        auto host = hostName();

        if (host.isNotEmpty())
            X11Properties::setText (display, window, XA_WM_CLIENT_MACHINE, XA_STRING, host.toRawUTF8(), (int) host.getNumBytesAsUTF8());

        X11Properties::setWindow (display, window, X11Properties::atom (display, "WM_CLIENT_LEADER"), leader);
    }

    static const char* argv0()
    {
        return juce::juce_argc > 0 && juce::juce_argv != nullptr ? juce::juce_argv[0] : nullptr;
    }

    static juce::String className()
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            return app->getApplicationName();

        return {};
    }

    // The framework writes WM_HINTS first of all when it makes a window.
    static void setWMHints (::Display* display, ::Window window, XWMHints* hints)
    {
        // The group is added to the caller's own structure beside the flags it has set, so the
        // framework's other hints go out unchanged. Null hints pass straight through.
        if (hints != nullptr && window != leader)
        {
            hints->flags |= WindowGroupHint;
            hints->window_group = clientLeader (display);
        }

        frameworkSetWMHints (display, window, hints);
    }

    static void setClassHint (::Display* display, ::Window window, XClassHint* hint)
    {
        if (hint == nullptr)
            return frameworkSetClassHint (display, window, hint);

        // The hint belongs to the framework, so its name is only swapped for the length of the
        // call and put back below.
        auto* name = WindowManagerHints::resourceName (std::getenv ("RESOURCE_NAME"), argv0());
        auto* framework = hint->res_name;
        hint->res_name = const_cast<char*> (name != nullptr ? name : framework);

        // Comes before the properties, which name the leader, in case no hints were written first.
        clientLeader (display);
        setClientProperties (display, window);

        frameworkSetClassHint (display, window, hint);
        hint->res_name = framework;
    }

    static void changeProperty (::Display* display, ::Window window, Atom property, Atom type, int format, int mode, const unsigned char* data, int count)
    {
        // Only a whole list of atoms is looked at. Xlib takes 32-bit items as longs, the size of
        // an Atom, so the data can be read as an array of Atoms.
        if (format == 32 && type == XA_ATOM && mode == PropModeReplace && data != nullptr)
        {
            std::vector<Atom> values (reinterpret_cast<const Atom*> (data), reinterpret_cast<const Atom*> (data) + count);

            if (property == X11Properties::atom (display, "WM_PROTOCOLS"))
            {
                // Added only if missing, so a list that has it already goes out at the same
                // length; a list of two without it goes out as three.
                if (auto ping = X11Properties::atom (display, "_NET_WM_PING"); std::find (values.begin(), values.end(), ping) == values.end())
                    values.push_back (ping);

                return frameworkChangeProperty (display, window, property, type, format, mode, reinterpret_cast<const unsigned char*> (values.data()), (int) values.size());
            }

            if (property == X11Properties::atom (display, "_NET_WM_WINDOW_TYPE"))
            {
                // The framework gives a window its type, then, for a window
                // without the manager's title bar, a KDE-only one in its place.
                if (auto kde = X11Properties::atom (display, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"); values.size() == 1 && values[0] == kde)
                {
                    // A manager takes the first type it knows. If COMBO was written first and the
                    // KDE type follows, the window ends with { KDE, COMBO }; with no earlier type
                    // on record, NORMAL comes second.
                    auto earlier = types.find (window);
                    values.push_back (earlier != types.end() ? earlier->second : X11Properties::atom (display, "_NET_WM_WINDOW_TYPE_NORMAL"));

                    if (earlier != types.end())
                        types.erase (earlier);

                    return frameworkChangeProperty (display, window, property, type, format, mode, reinterpret_cast<const unsigned char*> (values.data()), (int) values.size());
                }

                // Remembered for the KDE type that may follow, then written as it came.
                if (values.size() == 1)
                    types[window] = values[0];
            }
        }

        return frameworkChangeProperty (display, window, property, type, format, mode, data, count);
    }

    // Copies only text already in UTF-8, as these properties must be; a title in another encoding
    // is left out rather than wrongly labelled. At format 8, nitems is the length in bytes.
    static void setUtf8Name (::Display* display, ::Window window, const char* property, XTextProperty* text)
    {
        if (text != nullptr && text->value != nullptr && text->format == 8 && text->encoding == X11Properties::atom (display, "UTF8_STRING"))
            X11Properties::setText (display, window, X11Properties::atom (display, property), text->encoding, reinterpret_cast<const char*> (text->value), (int) text->nitems);
    }

    static void setWMName (::Display* display, ::Window window, XTextProperty* text)
    {
        frameworkSetWMName (display, window, text);
        setUtf8Name (display, window, "_NET_WM_NAME", text);
    }

    static void setWMIconName (::Display* display, ::Window window, XTextProperty* text)
    {
        frameworkSetWMIconName (display, window, text);
        setUtf8Name (display, window, "_NET_WM_ICON_NAME", text);
    }

    // The framework answers a ping by sending it back to the root with no
    // event mask, which delivers it to no one.
    static Status sendEvent (::Display* display, ::Window window, Bool propagate, long mask, XEvent* event)
    {
        // The event's type is tested before its client message fields are read, and the format
        // before data.l. Only a ping's answer to the root gets the new mask, the one a window
        // manager listens with; other events keep theirs.
        if (event != nullptr && event->type == ClientMessage && mask == NoEventMask && window == DefaultRootWindow (display) && event->xclient.format == 32 && event->xclient.message_type == X11Properties::atom (display, "WM_PROTOCOLS") && (Atom) event->xclient.data.l[0] == X11Properties::atom (display, "_NET_WM_PING"))
            mask = SubstructureNotifyMask | SubstructureRedirectMask;

        return frameworkSendEvent (display, window, propagate, mask, event);
    }

    static inline juce::X11Symbols::XSetWMHints frameworkSetWMHints = nullptr;
    static inline juce::X11Symbols::XSetClassHint frameworkSetClassHint = nullptr;
    static inline juce::X11Symbols::XChangeProperty frameworkChangeProperty = nullptr;
    static inline juce::X11Symbols::XSetWMName frameworkSetWMName = nullptr;
    static inline juce::X11Symbols::XSetWMIconName frameworkSetWMIconName = nullptr;
    static inline juce::X11Symbols::XSendEvent frameworkSendEvent = nullptr;

    static inline ::Window leader = None;
    static inline ::Display* leaderDisplay = nullptr;
    // The last single type written for each window, until a KDE type uses it up.
    static inline std::map<::Window, Atom> types;
};

#else

struct WindowManagerHints::Hook
{
};

#endif

WindowManagerHints::WindowManagerHints()
    : hook (std::make_unique<Hook>())
{
}

// Defaulted here, where Hook is a complete type, as unique_ptr needs to delete it.
WindowManagerHints::~WindowManagerHints() = default;
