"""The settings file around a whole run of the application: what a first run
writes, what a run that changes nothing leaves alone, and what each way of
ending a run leaves: the file, a copy of an unreadable one, what is said, the
exit status."""

import fcntl
import os
import signal
import unittest

import panelactions
from appprocess import (age_file, App, file_state, launch_app, OnXvfb, other_user, quit_app, settings_xml,
                        TemporaryHome, window_icon, WindowManager, Xvfb)
from waiting import wait_until

DEFAULTS = settings_xml(VolumeMix=0, VolumeCh1=0, VolumeCh2=0, StereoMode=1)
# "VolumeCh2" is missing, so any run that saves changes the file.
NEEDS_SAVING = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0)
SAVED = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0, VolumeCh2=0)
# Not XML: the framework cannot read it, so the run starts from the defaults.
UNREADABLE = "VolumeMix=4\nOwner=me\n"

SETTINGS = "VantrelTamrin.settings"
COPY = "VantrelTamrin.settings.unreadable"
# The device list, in window coordinates (the framework's 1-pixel border and 26-pixel title bar around the panel).
DEVICE_LIST = (341, 183)


class SettingsAtQuitTest(OnXvfb):

    def make_home(self, settings=None, user=None):
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        if settings is not None:
            self.home.write_settings(settings)
            age_file(self.home.settings_file)
        if user:
            self.home.give_to(user)

    def launch(self, user=None):
        app = launch_app(self.addCleanup, self.xvfb, self.home.path, user=user)
        return app

    def test_a_first_run_writes_the_four_defaults_at_quit(self):
        self.make_home()
        app = self.launch()
        self.assertFalse(os.path.exists(os.path.dirname(self.home.settings_file)),
                         "written while the program runs")

        quit_app(self, app)

        self.assertEqual(self.home.read_settings(), DEFAULTS)

    def test_a_run_that_changes_nothing_leaves_the_file_untouched(self):
        self.make_home(settings_xml(VolumeMix=9, VolumeCh1=-3, VolumeCh2=15, StereoMode=0))
        before = file_state(self.home.settings_file)
        app = self.launch()

        quit_app(self, app)

        self.assertEqual(file_state(self.home.settings_file), before)

    def test_a_killed_run_leaves_the_previous_file_byte_for_byte(self):
        self.make_home(NEEDS_SAVING)
        before = file_state(self.home.settings_file)
        app = self.launch()

        app.signal(signal.SIGKILL)

        self.assertEqual(app.wait(), -signal.SIGKILL)
        self.assertEqual(file_state(self.home.settings_file), before)
        self.assertEqual(os.listdir(os.path.dirname(self.home.settings_file)), ["VantrelTamrin.settings"])


def own_lines(stderr):
    """What the application said on stderr about how its run ended: not the
    libraries' say, nor the line about a machine without MIDI."""
    return [line for line in stderr.splitlines()
            if line.startswith("Tamrin Mirovel:") and not line.startswith("Tamrin Mirovel: no MIDI ports:")]


def bytes_of(path):
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def lock_is_free(home):
    """Whether another instance could take the per-user lock now."""
    path = os.path.join(home.path, ".cache", "tamrin-mirovel.lock")
    if not os.path.exists(path):
        return True
    with open(path) as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False


def kill_x_server(app):
    app.xvfb.process.kill()
    app.xvfb.process.wait()


def open_device_list(app):
    app.click(*DEVICE_LIST)
    panelactions.wait_for_menu(app)


class Ending:
    def __init__(self, name, settings, end, status, after, said=(), copy=None,
                 prepare=None, window_manager=False, as_other_user=False):
        self.name, self.settings, self.end, self.status = name, settings, end, status
        self.after, self.said, self.copy = after, said, copy
        self.prepare, self.window_manager, self.as_other_user = prepare, window_manager, as_other_user


def folder_is_a_file(home):
    os.rmdir(os.path.dirname(home.settings_file))
    with open(os.path.dirname(home.settings_file), "w") as f:
        f.write("not a folder\n")


def folder_read_only(home):
    os.chmod(os.path.dirname(home.settings_file), 0o555)


def file_read_only(home):
    os.chmod(home.settings_file, 0o444)


LOST = "Tamrin Mirovel: lost the connection to the display"
NOT_SAVED = "Tamrin Mirovel: could not save the settings to {file}: "

ENDINGS = [
    Ending("X server killed", NEEDS_SAVING, kill_x_server, 1, SAVED, [LOST]),
    Ending("X server killed, pop-up menu open, window manager running", NEEDS_SAVING,
           lambda app: (open_device_list(app), kill_x_server(app)), 1, SAVED, [LOST], window_manager=True),
    Ending("SIGHUP", NEEDS_SAVING, lambda app: app.signal(signal.SIGHUP), 0, SAVED),
    Ending("SIGTERM", NEEDS_SAVING, lambda app: app.signal(signal.SIGTERM), 0, SAVED),
    Ending("close button", NEEDS_SAVING, App.click_close_button, 0, SAVED),
    # Permissions do not bind root, so as root the application runs as an unprivileged user.
    Ending("folder that cannot be written", NEEDS_SAVING, lambda app: app.signal(signal.SIGTERM), 1, NEEDS_SAVING,
           [NOT_SAVED + "cannot write in the folder {folder}: Permission denied"], prepare=folder_read_only, as_other_user=True),
    Ending("a file where the folder should be", None, lambda app: app.signal(signal.SIGTERM), 1, None,
           [NOT_SAVED + "{folder} is a file, not a folder"], prepare=folder_is_a_file),
    # Pinned by its user: left alone even by root, who may write anything.
    Ending("a file no one may write", NEEDS_SAVING, lambda app: app.signal(signal.SIGTERM), 1, NEEDS_SAVING,
           [NOT_SAVED + "the file is read-only (no one has write permission), so it was left as it is"], prepare=file_read_only),
    Ending("unreadable file", UNREADABLE, lambda app: app.signal(signal.SIGTERM), 0, DEFAULTS, copy=UNREADABLE),
    Ending("unreadable file, folder that cannot be written", UNREADABLE, lambda app: app.signal(signal.SIGTERM), 1, UNREADABLE,
           [NOT_SAVED + "cannot write in the folder {folder}: Permission denied"], prepare=folder_read_only, as_other_user=True),
]


class EndingsTest(unittest.TestCase):
    """Each way a run can end, each on an X server of its own, since one way is to lose it."""

    def test_each_ending_leaves_the_file_a_copy_of_an_unreadable_one_a_word_and_a_status(self):
        for ending in ENDINGS:
            with self.subTest(ending.name):
                user = other_user() if ending.as_other_user else None
                if ending.as_other_user and user is None:
                    self.skipTest("needs root, to run the application as another user")
                self.run_to_the_end(ending, user)

    def run_to_the_end(self, ending, user):
        xvfb = Xvfb()
        self.addCleanup(xvfb.stop)
        if ending.window_manager:
            manager = WindowManager.start(xvfb)
            if manager is None:
                self.skipTest("no window manager installed")
            self.addCleanup(manager.stop)
        home = TemporaryHome()
        self.addCleanup(home.remove)
        folder = os.path.dirname(home.settings_file)
        os.makedirs(folder)
        if ending.settings is not None:
            home.write_settings(ending.settings)
        if ending.prepare:
            ending.prepare(home)
        if user:
            home.give_to(user)
        self.addCleanup(lambda: os.path.isdir(folder) and os.chmod(folder, 0o755))
        app = launch_app(self.addCleanup, xvfb, home.path, user=user)

        ending.end(app)

        self.assertEqual(app.wait(), ending.status, app.stderr)
        expected = ending.after.encode() if ending.after is not None else None
        self.assertEqual(bytes_of(home.settings_file), expected)
        copy = ending.copy.encode() if ending.copy is not None else None
        self.assertEqual(bytes_of(os.path.join(folder, COPY)), copy)
        said = [line.format(file=home.settings_file, folder=folder) for line in ending.said]
        self.assertEqual(own_lines(app.stderr), said)
        if os.path.isdir(folder):
            left = sorted(name for name in [SETTINGS, COPY] if os.path.exists(os.path.join(folder, name)))
            self.assertEqual(sorted(os.listdir(folder)), left, "a temporary file was left")
        self.assertTrue(lock_is_free(home), "the instance lock outlived the process")


class SaveFailureAlertTest(OnXvfb):
    """Quitting from the window, the user is told why the settings were not saved."""

    ALERT_TITLE = "Settings not saved"

    def start_with_the_folder_in_the_way(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        os.makedirs(os.path.dirname(home.settings_file))
        folder_is_a_file(home)
        app = launch_app(self.addCleanup, self.xvfb, home.path)
        return app, home

    def wait_for_alert(self, app):
        def alert():
            app.still_running("it said a word to the user")
            return self.xvfb.run("xdotool", "search", "--onlyvisible", "--name", f"^{self.ALERT_TITLE}$", check=False).split()
        found = wait_until(alert, "an alert shows")[0]
        # Its first paint, once the main window has gone: the user can read it.
        wait_until(lambda: not app.windows(), "the main window has gone")
        return found

    def test_the_alert_names_the_problem_and_the_program_ends_when_it_is_dismissed(self):
        ways_to_dismiss = {
            "its button": lambda app, alert: self.click_quit_button(alert),
            "SIGTERM while it is shown": lambda app, alert: app.signal(signal.SIGTERM),
        }
        for name, dismiss in ways_to_dismiss.items():
            with self.subTest(name):
                app, home = self.start_with_the_folder_in_the_way()

                app.click_close_button()
                alert = self.wait_for_alert(app)
                self.assertEqual(app.windows(), [], "the main window stayed")
                self.assertIsNone(app.process.poll(), "ended before the user could read the alert")
                self.assertEqual([picture[:2] for picture in window_icon(self.xvfb, alert)],
                                 [(size, size) for size in (16, 22, 24, 32, 48, 64, 128, 256)], "the alert has no icon of its own")

                dismiss(app, alert)

                self.assertEqual(app.wait(), 1)
                self.assertEqual(own_lines(app.stderr), [NOT_SAVED.format(file=home.settings_file)
                                                        + f"{os.path.dirname(home.settings_file)} is a file, not a folder"])

    def click_quit_button(self, alert):
        # The one button sits centred near the bottom of the alert.
        info = self.xvfb.run("xdotool", "getwindowgeometry", alert)
        x, y = (int(v) for v in info.split("Position: ")[1].split()[0].split(","))
        width, height = (int(v) for v in info.split("Geometry: ")[1].split()[0].split("x"))
        self.xvfb.run("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height - 25), "click", "1")


if __name__ == "__main__":
    unittest.main()
