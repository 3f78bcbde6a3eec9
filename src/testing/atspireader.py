"""A screen reader's view of the application, through python3-pyatspi on
the accessibility bus of the session in its environment. Run as a program,
one request at a time, so that each test's bus is the one it talks to:

    atspireader.py tree                   the application's tree, one object a line
    atspireader.py apps                   the names of the applications on the bus
    atspireader.py set ROLE NAME VALUE    sets an object's Value
    atspireader.py do ROLE NAME [INDEX]   does one of its actions (the first by default)
    atspireader.py focus ROLE NAME        gives it the focus
    atspireader.py listen                 prints each event as it comes, until ended
    atspireader.py focused                the object that has the focus
    atspireader.py keys [NAME...]         prints each key event as the registry hands it on,
                                          consuming those of the keys named, until ended

An object is found by its role and name, as a reader presents it ("slider"
"Sensitivity (dB)"). What a request ends with goes to standard output."""

import os
import sys

import pyatspi

# Another application's, for the yardstick: READER_APPLICATION=gtk3-widget-factory.
APPLICATION = os.environ.get("READER_APPLICATION", "Tamrin Mirovel")


def application(name=APPLICATION):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    raise SystemExit(f"no application named {name} on the accessibility bus")


def objects(root):
    yield root
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            yield from objects(child)


def find(role, name):
    for obj in objects(application()):
        if obj.getRoleName() == role and obj.name == name:
            return obj
    raise SystemExit(f"no {role} '{name}'")


def label(obj):
    """Its role and name, a line break in the name written as \\n: one line an object."""
    name = obj.name.replace("\n", "\\n")
    return f"{obj.getRoleName()} '{name}'"


def describe(obj):
    """One object as a reader has it: role, name, states, value, labels, and
    where it is on the screen in pixels."""
    states = sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())
    line = f"{label(obj)} [{', '.join(states)}]"
    try:
        text = obj.queryText()
        shown = text.getText(0, text.characterCount)
        if shown != obj.name:
            shown = shown.replace("\n", "\\n")
            line += f" text '{shown if len(shown) <= 40 else shown[:40] + '...'}'"
    except NotImplementedError:
        pass
    try:
        value = obj.queryValue()
        line += f" value {value.currentValue:g} of {value.minimumValue:g}..{value.maximumValue:g} by {value.minimumIncrement:g}"
    except NotImplementedError:
        pass
    for relation in obj.getRelationSet():
        kind = str(relation.getRelationType()).split("RELATION_")[-1].split()[0].lower().replace("_", "-")
        targets = ", ".join(label(relation.getTarget(i)) for i in range(relation.getNTargets()))
        line += f" {kind} {targets}"
    try:
        x, y, width, height = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        line += f" at ({x}, {y}, {width}, {height})"
    except NotImplementedError:
        pass
    return line


def tree(obj, depth=0):
    print("  " * depth + describe(obj))
    for i in range(obj.childCount):
        tree(obj.getChildAtIndex(i), depth + 1)


def listen():
    def heard(event):
        try:
            source = label(event.source)
        except Exception:  # an object gone by the time its event is read
            source = "(gone)"
        value = event.any_data if isinstance(event.any_data, (int, float, str)) else ""
        print(f"{event.type} {source} {event.detail1} {value}".rstrip(), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed", "object:property-change",
                                           "object:children-changed", "window", "focus")
    print("listening", flush=True)
    pyatspi.Registry.start()


def keys(consumed):
    def heard(event):
        kind = "press" if event.type == pyatspi.KEY_PRESSED_EVENT else "release"
        consume = event.event_string in consumed
        print(f"{kind} {event.event_string}{' consumed' if consume else ''}", flush=True)
        return consume

    # With every combination of modifiers: Shift's release comes with Shift held.
    pyatspi.Registry.registerKeystrokeListener(heard, mask=list(range(256)),
                                               kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
                                               synchronous=True, preemptive=True)
    print("listening", flush=True)
    pyatspi.Registry.start()


def main(request, *arguments):
    if request == "tree":
        tree(application())
    elif request == "apps":
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None:
                print(app.name)
    elif request == "set":
        role, name, value = arguments
        try:
            find(role, name).queryValue().currentValue = float(value)
            print("ok")
        except Exception as refused:
            print(f"refused: {refused}")
    elif request == "do":
        role, name, *index = arguments
        print(find(role, name).queryAction().doAction(int(index[0]) if index else 0))
    elif request == "focus":
        print(find(*arguments).queryComponent().grabFocus())
    elif request == "listen":
        listen()
    elif request == "focused":
        print(next((label(obj) for obj in objects(application())
                    if obj.getState().contains(pyatspi.STATE_FOCUSED)), "none"))
    elif request == "keys":
        keys(set(arguments))
    else:
        raise SystemExit(f"unknown request {request}")


if __name__ == "__main__":
    main(*sys.argv[1:])
