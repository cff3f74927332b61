#!/usr/bin/python3
"""The fleet's CSV from the real desk, opened in LibreOffice Calc: records
whose values were made to become formulas (a space then "=", a fullwidth
"＝", a "," before "=", a line break before "=", a tab, a quote) reach no
cell as a formula, with ";" or "," as the separator, with spaces trimmed or
not and with formulas evaluated.  The same values written plainly do make
formulas under each of these settings, so the check sees what it looks for.
Exit 77 (skipped) only when LibreOffice is missing."""

import csv
import html
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser"))
import desk_browser_rig as rigs  # noqa: E402

USER, PASSWORD = "anna", "a long enough password"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
# LibreOffice's CSV import options: separator, quote (34), UTF-8 (76), first
# line, no column formats, default language, quoted field as text (false),
# detect special numbers (true), two export-only options, trim spaces, the
# sheet, evaluate formulas (true).
IMPORTS = [(separator, trim) for separator in (";", ",") for trim in (False, True)]


def filter_options(separator, trim):
    return f"CSV:{ord(separator)},34,76,1,,0,false,true,false,false,{'true' if trim else 'false'},-1,true"


def libreoffice():
    return shutil.which("libreoffice") or shutil.which("soffice")


BASE = {"ibfm": "AG400000", "pib": "123456789", "fw": "1.22SR 09NOV03 1230", "jx": "10.0/10.2.5", "tg": "010110000",
        "bpdi": "500", "plu": "150", "cp": "COM3", "diff": "00:02", "h6l": ["PRODAVNICA", "B", "C", "D", "E", "F"]}
# Each printer carries some of the values made to become formulas.
HOSTILE = [
    {"ibfm": "AG400001", "pib": " =1+1", "fw": "\uff1d1+2", "jx": "x,=3+4", "tg": "@SUM(1)", "cp": "-2+3",
     "diff": "+4+4", "h6l": ["y", "=5+6", " +7", "@8", "\uff0d9", "x,=10+10"]},
    {"ibfm": "=1+2", "pib": "\uff0b3", "fw": "\t=1+1", "jx": "\"=2+2", "tg": "x,\"=3+3", "cp": "a;=4+4,=5+5",
     "diff": "\uff20x", "h6l": ["=6+6", "\r=7+7", "a\n=8+8", "  =9+9", "", "F"]},
    {"ibfm": "AG400003", "pib": "1, =2+2", "fw": " \t@x", "bpdi": "=1+1", "plu": " -1"},
]


def formulas_in(fods_path):
    """Every cell of the sheet that holds a formula."""
    return [cell.get(f"{{{TABLE}}}formula") for cell in ElementTree.parse(fods_path).iter()
            if cell.get(f"{{{TABLE}}}formula") is not None]


class CsvInLibreOfficeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = rig = rigs.DeskRig()
        try:
            rig.start_desk()
            rig.add_user(USER, PASSWORD)
            for printer in HOSTILE:
                status = rig.post_record(dict(BASE, **printer))
                assert status == 200, (printer, status)
            status, _, cls.csv = cls.get_signed_in("/printers.csv")
            assert status == 200, status
        except Exception:
            rig.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rig.close()

    @classmethod
    def get_signed_in(cls, path):
        """Signs in through the login form (its hidden fields and cookies
        carried over), then asks for path; (status, headers, body)."""
        cookies = {}

        def keep(headers):
            for line in headers.get_all("Set-Cookie") or []:
                name, _, value = line.split(";")[0].partition("=")
                cookies[name.strip()] = value.strip()

        def cookie_header():
            return "; ".join(f"{name}={value}" for name, value in cookies.items())

        status, headers, page = cls.rig.get("/login")
        keep(headers)
        fields = {html.unescape(name): html.unescape(value) for name, value in
                  re.findall(r'<input type="hidden" name="([^"]*)" value="([^"]*)">', page)}
        fields.update(user=USER, password=PASSWORD)
        status, headers, _ = cls.rig.get("/login", cookie=cookie_header(), body=urllib.parse.urlencode(fields).encode(),
                                         headers={"Content-Type": "application/x-www-form-urlencoded"})
        assert status == 303, f"the login answered {status}"
        keep(headers)
        return cls.rig.get(path, cookie=cookie_header())

    def open_in_calc(self, text, separator, trim):
        """The CSV text converted by LibreOffice to a flat ODF sheet; its path."""
        folder = tempfile.mkdtemp(dir=self.rig.folder)
        source = os.path.join(folder, "fleet.csv")
        with open(source, "w", encoding="utf-8", newline="") as out:
            out.write(text)
        profile = "file://" + os.path.join(folder, "profile")
        done = subprocess.run([libreoffice(), f"-env:UserInstallation={profile}", "--headless",
                               f"--infilter={filter_options(separator, trim)}", "--convert-to", "fods", "--outdir",
                               folder, source], capture_output=True, text=True, timeout=rigs.STARTUP_LIMIT_S)
        converted = os.path.join(folder, "fleet.fods")
        self.assertTrue(os.path.exists(converted), f"LibreOffice converted nothing: {done.stdout} {done.stderr}")
        return converted

    def test_no_cell_of_the_desks_csv_is_a_formula(self):
        for separator, trim in IMPORTS:
            with self.subTest(separator=separator, trim=trim):
                sheet = self.open_in_calc(self.csv, separator, trim)
                self.assertEqual(formulas_in(sheet), [])
                # The values did arrive, as text.
                with open(sheet, encoding="utf-8") as converted:
                    content = converted.read()
                self.assertIn("AG400003", content)
                self.assertIn("SUM(1)", content)

    def test_the_same_values_written_plainly_do_make_formulas(self):
        # Each value unquoted and undisarmed, as a naive export writes it.
        lines = []
        for printer in HOSTILE:
            values = dict(BASE, **printer)
            values["h6l"] = "\r\n".join(values["h6l"])
            lines.append(";".join(values[name] for name in rigs.DIAG_FIELDS))
        plain = "\ufeff" + ";".join(rigs.DIAG_FIELDS) + "\r\n" + "\r\n".join(lines) + "\r\n"
        for separator, trim in IMPORTS:
            with self.subTest(separator=separator, trim=trim):
                self.assertNotEqual(formulas_in(self.open_in_calc(plain, separator, trim)), [])

    def test_the_desks_cells_read_back_as_the_values_behind_a_quote_mark(self):
        # Read as CSV (";" and quotes), each hostile value comes back whole,
        # only a ' put before what would have started a formula.
        rows = list(csv.reader(io.StringIO(self.csv.lstrip("\ufeff")), delimiter=";"))
        by_serial = {row[0]: dict(zip(rows[0], row)) for row in rows[1:]}
        self.assertEqual(by_serial["AG400001"]["pib"], " '=1+1")
        self.assertEqual(by_serial["AG400001"]["fw"], "'\uff1d1+2")
        self.assertEqual(by_serial["AG400001"]["jx"], "x,'=3+4")
        self.assertEqual(by_serial["AG400001"]["header"],
                         "y\r\n'=5+6\r\n '+7\r\n'@8\r\n'\uff0d9\r\nx,'=10+10\r\nDIAG\n")
        self.assertEqual(by_serial["'=1+2"]["fw"], "\u27e8U+0009\u27e9=1+1")
        self.assertEqual(by_serial["'=1+2"]["cp"], "a;'=4+4,'=5+5")


if __name__ == "__main__":
    if not libreoffice():
        print("SKIPPED: LibreOffice is missing (Debian: libreoffice-calc-nogui)")
        sys.exit(77)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
