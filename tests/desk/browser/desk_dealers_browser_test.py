#!/usr/bin/python3
"""Dealers managed on /dealers in headless Chromium: the admin follows the
link in the page's bar, adds a dealer, assigns it a printer typed in the box
and another from a file chosen in the file field (the form goes as
multipart/form-data with its csrf token), and the command line then lists
both; a file with a bad line assigns nothing and names the line.
Also run as part of DeskBrowser.
Exit 77 (skipped) only when Chromium, chromedriver or Selenium is missing."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk_browser_rig as rigs  # noqa: E402

DEALER, DEALER_NAME = "SRV-SEVER", "Servis Sever <Novi Sad>"


class DealersInBrowserTest(rigs.PagesTestCase):
    def assign_file(self, name, text):
        path = os.path.join(self.rig.folder, name)
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write(text)
        self.find("#assign-file").send_keys(path)
        self.find("#assign-button").click()

    def test_a_dealer_added_on_the_page_gets_a_printer_typed_and_one_from_a_file(self):
        self.log_in()
        self.find("#nav-dealers").click()
        self.shown("#add-dealer")
        self.find("#dealer-code").send_keys(DEALER)
        self.find("#dealer-name").send_keys(DEALER_NAME)
        self.find("#add-dealer-button").click()
        self.assertIn(f"added dealer {DEALER}", self.shown("#notice").text)
        row = f"#dealers tr[data-code='{DEALER}']"
        self.assertEqual(self.find(row + " .name").text, DEALER_NAME, "markup in a name shows as text")

        self.Select(self.find("#assign-dealer")).select_by_value(DEALER)
        self.find("#assign-ibfms").send_keys("AG100\n")
        self.find("#assign-button").click()
        self.assertIn(f"assigned 1 printer to {DEALER}", self.shown("#notice").text)
        self.assertEqual(self.find(row + " .printers").text, "1")

        # A file whose second line names a dealer that is not there: nothing.
        self.assign_file("bad.csv", f"ibfm;dealer\r\nAG200;{DEALER}\r\nAG201;NOPE\r\n")
        self.assertIn("line 3: no dealer NOPE; nothing assigned", self.shown("#error").text)
        self.assertEqual(self.find(row + " .printers").text, "1")

        self.assign_file("good.csv", f"\ufeffibfm;dealer\r\nAG200;{DEALER}\r\n")
        self.assertIn(f"assigned 1 printer to {DEALER}", self.shown("#notice").text)
        self.assertEqual(self.find(row + " .printers").text, "2")

        listed = {dealer["code"]: dealer for dealer in json.loads(self.rig.desk("dealer", "list", "--json"))}
        self.assertEqual(listed[DEALER], {"code": DEALER, "name": DEALER_NAME, "printers": 2, "users": 0})


if __name__ == "__main__":
    sys.exit(rigs.run_tests())
