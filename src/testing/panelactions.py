"""What a user does on the panel of a running application: click its widgets,
type into the sliders' text boxes, pick from the device list's pop-up menu,
and what they see there (a pixel of a screenshot).

Positions are the panel's own layout; the framework draws the window's title
bar and border around the panel, so they are shifted by what the window's
size shows of those."""

import tempfile

from PIL import Image

from waiting import timed, wait_until

PANEL_SIZE = (600, 400)
BACKGROUND = (0x2A, 0x2A, 0x2A)

# Centres of what the user clicks, in panel coordinates.
STEREO_MIX = (132, 212)
SPLIT = (132, 236)
SLIDER1_TEXT_BOX = (272, 212)
SLIDER2_TEXT_BOX = (272, 268)
DEVICE_LIST = (340, 156)
REFRESH = (483, 156)

# Points inside the routing widgets away from their texts: the panel's
# background shows there exactly when the widgets are hidden.
ROUTING_WIDGET_POINTS = {
    "btnStereo": (80, 204),
    "btnSplit": (80, 244),
    "Slider1 text box": (240, 212),
    "Slider2 text box": (240, 268),
}

# The device list's pop-up menu: the framework's border around items as high as the list's text.
MENU_BORDER = 2


def panel_origin(app):
    _, _, width, height = app.geometry()
    border = (width - PANEL_SIZE[0]) // 2
    return border, height - PANEL_SIZE[1] - border


def click(app, point):
    left, top = panel_origin(app)
    app.click(left + point[0], top + point[1])


def type_into_text_box(app, point, text):
    """Clicks a slider's text box, selects what it shows, types and presses Return."""
    click(app, point)
    app.xvfb.run("xdotool", "key", "ctrl+a")
    app.xvfb.run("xdotool", "type", text)
    app.xvfb.run("xdotool", "key", "Return")


def pick_from_device_list(app, names, name):
    """Opens the device list and clicks the item with this name in its pop-up menu.
    names: the list's items in order, as the user would read them."""
    click(app, DEVICE_LIST)
    menu = wait_for_menu(app)
    info = app.xvfb.run("xdotool", "getwindowgeometry", menu)
    x, y = (int(v) for v in info.split("Position: ")[1].split()[0].split(","))
    width, height = (int(v) for v in info.split("Geometry: ")[1].split()[0].split("x"))
    item_height, rest = divmod(height - 2 * MENU_BORDER, len(names))
    if rest != 0:
        raise AssertionError(f"a menu {height} px high does not hold {len(names)} items: {names}")
    index = names.index(name)
    app.xvfb.run("xdotool", "mousemove", "--sync", str(x + width // 2),
                 str(y + MENU_BORDER + index * item_height + item_height // 2), "click", "1")


def menus(app):
    """The framework's pop-up menus that show: each a window of its own, named "menu"."""
    return app.xvfb.run("xdotool", "search", "--onlyvisible", "--name", "^menu$", check=False).split()


def wait_for_menu(app):
    return wait_until(lambda: menus(app), "the pop-up menu shows")[0]


def wait_until_no_menu(app):
    wait_until(lambda: not menus(app), "no pop-up menu shows")


def wait_until_shown(app, points, shown):
    """Waits until the widgets at these named points all show (or, shown false,
    all show the background where they are hidden); returns how long that took."""
    def as_expected():
        colours = panel_pixels(app, points)
        return all((colour != BACKGROUND) == shown for colour in colours.values())
    return timed(as_expected, f"{', '.join(points)} {'show' if shown else 'are hidden'}")


def panel_pixels(app, points):
    """The colour at each named panel point, from a screenshot of the window."""
    left, top = panel_origin(app)
    with tempfile.NamedTemporaryFile(suffix=".png") as shot:
        app.screenshot(shot.name)
        image = Image.open(shot.name).convert("RGB")
        return {name: image.getpixel((left + x, top + y)) for name, (x, y) in points.items()}
