#!/usr/bin/python3
"""The second factor in headless Chromium: a person sets it up on /account
with a code Debian's oathtool computes from the address the page shows (its
QR code, as the browser draws it, read back by zbarimg when that is
installed), then signs in again: the password leads to the code's form,
a wrong code is refused there, the right one opens the fleet.
Exit 77 (skipped) when Chromium, chromedriver, Selenium or oathtool is
missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk_browser_rig as rigs  # noqa: E402

USER, PASSWORD = "milica", "a long enough password"
STEP_S = 30


def oathtool_code(secret, at_seconds):
    """The code an authenticator app shows at that moment, by oathtool."""
    done = subprocess.run(["oathtool", "--totp", "-b", secret, "-N", "@%d" % at_seconds], capture_output=True,
                          text=True, check=True, timeout=rigs.STARTUP_LIMIT_S)
    return done.stdout.strip()


def read_qr_png(png):
    """What zbarimg reads in a PNG, or None without zbarimg."""
    reader = shutil.which("zbarimg")
    if not reader:
        return None
    with tempfile.NamedTemporaryFile(suffix=".png") as image:
        image.write(png)
        image.flush()
        done = subprocess.run([reader, "--quiet", "--raw", image.name], capture_output=True, text=True,
                              timeout=rigs.STARTUP_LIMIT_S)
    return done.stdout.strip()


class SecondFactorInBrowserTest(rigs.PagesTestCase):
    USER, PASSWORD = USER, PASSWORD

    def cookie_names(self):
        return {cookie["name"] for cookie in self.driver.get_cookies()}

    def test_set_up_on_the_account_page_then_a_sign_in_that_asks_for_the_code(self):
        self.log_in()
        self.find("#nav-account").click()
        uri = self.shown("#totp-uri").text
        self.assertRegex(uri, r"^otpauth://totp/Pralix%20Desk:milica\?secret=[A-Z2-7]{32}&issuer=Pralix%20Desk"
                              r"&algorithm=SHA1&digits=6&period=30$")
        secret = urllib.parse.parse_qs(urllib.parse.urlsplit(uri).query)["secret"][0]
        qr = self.find("#totp-qr svg")
        self.assertGreaterEqual(qr.size["width"], 100, "the QR code is drawn at a size a camera reads")
        read = read_qr_png(qr.screenshot_as_png)
        if read is None:
            print("zbarimg is missing: the QR code is not read back", file=sys.stderr)
        else:
            self.assertEqual(read, uri, "the QR code Chromium draws holds the address shown")

        # Confirmed by the code of the moment: from then on it is on.
        confirmed_at = int(time.time())
        self.find("#totp-code").send_keys(oathtool_code(secret, confirmed_at))
        self.find("#confirm-second-factor").click()
        self.shown("#second-factor-on")
        self.assertTrue(self.driver.current_url.endswith("/account#second-factor"), self.driver.current_url)
        self.assertNotIn(secret, self.driver.page_source)

        # Signed out, then in again: the password leads to the code's form.
        self.find("#logout").click()
        self.wait.until(self.ec.url_contains("/login"))
        self.driver.get(self.rig.base_url + "/login")
        self.find("#user").send_keys(USER)
        self.find("#password").send_keys(PASSWORD)
        self.find("form button[type=submit]").click()
        code_field = self.shown("#code")
        self.assertEqual(urllib.parse.urlsplit(self.driver.current_url).path, "/login/code")
        self.assertNotIn("pralix_desk_session", self.cookie_names(), "no session before the code")

        now = int(time.time())
        near = {oathtool_code(secret, now + steps * STEP_S) for steps in range(-2, 3)}
        wrong = next(code for code in ("%06d" % n for n in range(1000000)) if code not in near)
        code_field.send_keys(wrong)
        self.find("form button[type=submit]").click()
        self.assertIn("Wrong code", self.shown("p.error").text)
        self.assertNotIn("pralix_desk_session", self.cookie_names())

        # The next step's code: newer than the one that confirmed the set-up,
        # within the desk's one step of drift.
        self.find("#code").send_keys(oathtool_code(secret, int(time.time()) + STEP_S))
        self.find("form button[type=submit]").click()
        self.shown("#fleet")
        self.assertIn("pralix_desk_session", self.cookie_names())


if __name__ == "__main__":
    sys.exit(rigs.run_tests(None if shutil.which("oathtool") else "oathtool is missing (Debian: oathtool)"))
