#!/usr/bin/python3
"""People managed in the desk's pages, in headless Chromium: an admin adds a
person on /users, the person opens the one-time link the page shows, sets
their own password, signs in, and finds the link used; a name with markup
is refused and runs nothing.
Exit 77 (skipped) only when Chromium, chromedriver or Selenium is missing."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk_browser_rig as rigs  # noqa: E402

ADMIN, ADMIN_PASSWORD = "anna", "a long enough password"
NEW, NEW_PASSWORD = "vesna", "vesna's own password"
DEALER = "SRV-JUG"


class PeopleInBrowserTest(rigs.PagesTestCase):
    USER, PASSWORD = ADMIN, ADMIN_PASSWORD

    @classmethod
    def prepare(cls, rig):
        rig.desk("dealer", "add", DEALER, "Servis Jug")

    def setUp(self):
        self.driver.delete_all_cookies()

    def add_on_users_page(self, name, role, dealer=""):
        self.driver.get(self.rig.base_url + "/users")
        self.find("#new-name").send_keys(name)
        self.Select(self.find("#new-role")).select_by_value(role)
        self.Select(self.find("#new-dealer")).select_by_value(dealer)
        self.find("#add").click()

    def test_a_person_added_on_users_sets_their_password_through_the_link_and_signs_in(self):
        self.log_in()
        self.find("#nav-users").click()
        self.add_on_users_page(NEW, "technician", DEALER)
        link = self.shown("#one-time-link").get_attribute("value")
        self.assertRegex(link, r"^http://127\.0\.0\.1:\d+/welcome/[A-Za-z0-9_-]{43}$")
        row = f"#people tr[data-name='{NEW}']"
        self.assertEqual(self.find(row + " .state").text, "aktivan / active")
        self.assertEqual(self.find(row + " .dealer").text, DEALER)

        # The new person, in a browser of their own: no session of the admin's.
        self.driver.delete_all_cookies()
        self.driver.get(link)
        self.assertIn(NEW, self.find("h1").text)
        self.find("#password").send_keys(NEW_PASSWORD)
        self.find("#again").send_keys(NEW_PASSWORD)
        self.find("#set-password").click()
        self.shown("#sign-in").click()
        self.rig.log_in(self.driver, NEW, NEW_PASSWORD)
        self.assertEqual(self.find("#user").text, NEW)
        # A technician: the account, not the people.
        self.assertEqual(self.driver.find_elements(self.By.ID, "nav-users"), [])
        self.find("#nav-account").click()
        self.assertEqual(self.shown("#who-dealer").text, DEALER)

        # The link worked once.
        self.driver.get(link)
        self.assertIn("used already", self.find("#error").text)
        status, _, _ = self.rig.get(link[len(self.rig.base_url):])
        self.assertEqual(status, 410)

    def test_a_name_with_markup_is_refused_and_runs_nothing(self):
        self.log_in()
        self.add_on_users_page("<img src=x onerror=\"window.pwned=1\">", "admin")
        self.assertIn("letters, digits", self.shown("#error").text)
        self.assertIsNone(self.driver.execute_script("return window.pwned"))
        self.assertEqual(self.driver.find_elements(self.By.CSS_SELECTOR, "#people img"), [])


if __name__ == "__main__":
    sys.exit(rigs.run_tests())
