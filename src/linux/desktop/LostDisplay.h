#pragma once

/** Lets the program outlive the loss of its X display long enough to quit in order.

    When the connection to the X server breaks (the user logs out, the server
    restarts, a forwarded ssh connection drops), Xlib calls the framework's I/O
    error handler, which asks the message loop to stop, and then ends the process
    with exit(1) from inside that call, before shutdown() has run. Once watch()
    has been called, Xlib returns instead: the message loop stops, shutdown()
    runs, and wasLost() says why.

    Once it has found the loss, Xlib (1.8) sends, reads and waits for nothing more
    on that display: later requests stay in its 16 KB output buffer, far more
    than the teardown asks of it, and every call that would wait for a reply or
    an event returns at once. So the windows and the display are torn down as on
    any other quit. Anywhere but Linux it does nothing.
*/
struct LostDisplay
{
    /** Call once the display is open. The watch lasts as long as the display does. */
    static void watch();

    /** True once Xlib has found the connection to the X server broken. */
    static bool wasLost();
};
