"""The settings file around a whole run of the application: what a first run
writes, what a run that changes nothing leaves alone, and what survives a run
that ends badly or cannot save."""

import os
import signal
import unittest

from appprocess import App, OnXvfb, TemporaryHome, age_file, file_state, other_user, settings_xml

DEFAULTS = settings_xml(VolumeMix=0, VolumeCh1=0, VolumeCh2=0, StereoMode=1)
# "VolumeCh2" is missing, so any run that saves changes the file.
NEEDS_SAVING = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0)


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
        app = App(self.xvfb, self.home.path, user=user)
        self.addCleanup(app.kill)
        app.wait_for_window()
        return app

    def quit(self, app):
        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)

    def test_a_first_run_writes_the_four_defaults_at_quit(self):
        self.make_home()
        app = self.launch()
        self.assertFalse(os.path.exists(os.path.dirname(self.home.settings_file)),
                         "written while the program runs")

        self.quit(app)

        self.assertEqual(self.home.read_settings(), DEFAULTS)

    def test_a_run_that_changes_nothing_leaves_the_file_untouched(self):
        self.make_home(settings_xml(VolumeMix=9, VolumeCh1=-3, VolumeCh2=15, StereoMode=0))
        before = file_state(self.home.settings_file)
        app = self.launch()

        self.quit(app)

        self.assertEqual(file_state(self.home.settings_file), before)

    def test_a_killed_run_leaves_the_previous_file_byte_for_byte(self):
        self.make_home(NEEDS_SAVING)
        before = file_state(self.home.settings_file)
        app = self.launch()

        app.signal(signal.SIGKILL)

        self.assertEqual(app.wait(), -signal.SIGKILL)
        self.assertEqual(file_state(self.home.settings_file), before)
        self.assertEqual(os.listdir(os.path.dirname(self.home.settings_file)), ["VantrelTamrin.settings"])

    def test_a_folder_that_cannot_be_written_keeps_the_previous_file_and_the_quit_is_clean(self):
        # Permissions do not bind root, so as root the application runs as an
        # unprivileged user whose settings folder is read-only.
        user = other_user()
        self.make_home(NEEDS_SAVING, user)
        folder = os.path.dirname(self.home.settings_file)
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o755)
        before = file_state(self.home.settings_file)
        app = self.launch(user)

        self.quit(app)

        self.assertEqual(file_state(self.home.settings_file), before)
        self.assertEqual(os.listdir(folder), ["VantrelTamrin.settings"])

    def test_a_file_where_the_folder_should_be_is_left_alone_and_the_quit_is_clean(self):
        self.make_home()
        in_the_way = os.path.join(self.home.path, "Vantrel")
        with open(in_the_way, "w") as f:
            f.write("not a folder\n")
        age_file(in_the_way)
        before = file_state(in_the_way)
        app = self.launch()

        self.quit(app)

        self.assertEqual(file_state(in_the_way), before)


if __name__ == "__main__":
    unittest.main()
