"""Probes of a screen reader's questions, asked alike of any application on
the accessibility bus, so that a test proves each on a GTK window before it
holds the window to the same answer. Run as a program, one probe at a time,
its findings one JSON object on standard output:

    atspiprobe.py APPLICATION refusals        GrabFocus on a label, the frame and the title bar's buttons, the caret in a label's text
    atspiprobe.py APPLICATION attributes      the frame's attributes, the names of a label's text attributes
    atspiprobe.py APPLICATION words           a label's text by word ends and word starts
    atspiprobe.py APPLICATION collection      GetMatches by role, states and interfaces, against the tree's order
    atspiprobe.py APPLICATION popup           the window's tree and states before and while a combo box's pop-up is open
    atspiprobe.py APPLICATION minimise        the frame's states once the title bar's first button is clicked

A label here is the first showing one of more than one word that takes no focus."""

import json
import sys
import time

import pyatspi

from atspireader import application, objects

TIMEOUT = 60


def states(obj):
    return sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())


def has(obj, state):
    return obj.getState().contains(state)


def frame_of(app):
    return next(o for o in objects(app) if o.getRoleName() == "frame")


def a_label(frame):
    labels = [o for o in objects(frame) if o.getRoleName() == "label" and " " in o.name.strip()
              and has(o, pyatspi.STATE_VISIBLE) and not has(o, pyatspi.STATE_FOCUSABLE)]
    return next((o for o in labels if has(o, pyatspi.STATE_SHOWING)), labels[0])


def focused(frame):
    found = [o for o in objects(frame) if has(o, pyatspi.STATE_FOCUSED)]
    return [(o.getRoleName(), o.name) for o in found]


def wait_for(condition):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def refusals(app):
    frame = frame_of(app)
    label = a_label(frame)
    title_bar = [o for o in objects(frame) if o.getRoleName() == "push button" and o.name in ("Minimise", "Minimize", "Close")]
    before = focused(frame)
    text = label.queryText()
    return {
        "label grabs focus": label.queryComponent().grabFocus(),
        "frame grabs focus": frame.queryComponent().grabFocus(),
        "title bar's buttons grab focus": [button.queryComponent().grabFocus() for button in title_bar],
        "focus moved": focused(frame) != before,
        "caret set": text.setCaretOffset(1),
        "selection added": text.addSelection(0, 2),
        "selections": text.getNSelections(),
    }


def attributes(app):
    frame = frame_of(app)
    text = a_label(frame).queryText()
    frame_attributes = dict(a.split(":", 1) for a in frame.getAttributes())
    defaults = dict(a.split(":", 1) for a in text.getDefaultAttributes().split(";") if ":" in a)
    run, start, end = text.getAttributeRun(0, False)
    return {
        "frame says its toolkit": "toolkit" in frame_attributes,
        "frame's window type": frame_attributes.get("window-type"),
        "text attributes": sorted(defaults),
        "run": [sorted(run), start, end == text.characterCount],
    }


def words(app):
    text = a_label(frame_of(app)).queryText()
    shown = text.getText(0, -1)
    second = shown.index(" ") + 1
    inside = second + 1
    at_end, end_start, end_end = text.getTextAtOffset(inside, pyatspi.TEXT_BOUNDARY_WORD_END)
    at_start, start_start, start_end = text.getTextAtOffset(inside, pyatspi.TEXT_BOUNDARY_WORD_START)
    word = shown[second:].split(" ")[0]
    return {
        "word end": [at_end == " " + word, end_start == second - 1, end_end == second + len(word)],
        "word start": [at_start.startswith(word), start_start == second],
    }


def collection(app):
    frame = frame_of(app)
    matcher = frame.queryCollection()
    in_order = list(objects(frame))[1:]

    def rule(states=(), roles=(), interfaces=(), state_match=pyatspi.Collection.MATCH_ALL):
        return matcher.createMatchRule(pyatspi.StateSet(*states).raw(), state_match, {}, pyatspi.Collection.MATCH_ANY,
                                       list(roles), pyatspi.Collection.MATCH_ANY, list(interfaces),
                                       pyatspi.Collection.MATCH_ALL, False)

    def found(r, order=pyatspi.Collection.SORT_ORDER_CANONICAL, count=0):
        return [(o.getRoleName(), o.name) for o in matcher.getMatches(r, order, count, True)]

    def walked(test):
        return [(o.getRoleName(), o.name) for o in in_order if test(o)]

    buttons = walked(lambda o: o.getRoleName() == "push button")
    showing_labels_and_buttons = walked(lambda o: o.getRoleName() in ("push button", "label") and has(o, pyatspi.STATE_SHOWING))
    focusable_with_actions = walked(lambda o: has(o, pyatspi.STATE_FOCUSABLE) and "Action" in pyatspi.utils.listInterfaces(o))
    not_sensitive = walked(lambda o: not has(o, pyatspi.STATE_SENSITIVE))
    return {
        "buttons": found(rule(roles=[pyatspi.ROLE_PUSH_BUTTON])) == buttons and len(buttons) > 0,
        "by role and state": found(rule(states=[pyatspi.STATE_SHOWING], roles=[pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LABEL])) == showing_labels_and_buttons,
        "by state and interface": found(rule(states=[pyatspi.STATE_FOCUSABLE], interfaces=["Action"])) == focusable_with_actions,
        "by a state none have": found(rule(states=[pyatspi.STATE_SENSITIVE], state_match=pyatspi.Collection.MATCH_NONE)) == not_sensitive,
        "the first two reversed": found(rule(roles=[pyatspi.ROLE_PUSH_BUTTON]), pyatspi.Collection.SORT_ORDER_REVERSE_CANONICAL, 2) == buttons[:2][::-1],
    }


def popup(app):
    frame = frame_of(app)

    combo = next(o for o in objects(frame) if o.getRoleName() == "combo box" and has(o, pyatspi.STATE_SHOWING)
                 and has(o, pyatspi.STATE_SENSITIVE))

    def tree():
        # The window but the combo box and its pop-up: each object with its states but those the focus changes.
        within = list(objects(combo))
        return [(o.getRoleName(), o.name, tuple(s for s in states(o) if s not in ("focused", "active")))
                for o in objects(frame) if o not in within]

    before = tree()
    combo.queryAction().doAction(0)
    opened = wait_for(lambda: any(o.getRoleName() == "menu" and has(o, pyatspi.STATE_SHOWING) for o in objects(app)))
    during = tree()
    return {
        "opened": opened,
        "frame's children": [len(before) > 1, frame.childCount > 0],
        "changed behind it": [line for line in before if line not in during],
    }


def minimise(app):
    frame = frame_of(app)
    button = next(o for o in objects(frame) if o.getRoleName() == "push button" and o.name in ("Minimise", "Minimize"))
    clicked = button.queryAction().doAction(0)
    iconified = wait_for(lambda: has(frame, pyatspi.STATE_ICONIFIED))
    return {"clicked": clicked, "iconified": iconified}


PROBES = {f.__name__: f for f in (refusals, attributes, words, collection, popup, minimise)}

if __name__ == "__main__":
    name, probe = sys.argv[1:3]
    print(json.dumps(PROBES[probe](application(name))))
