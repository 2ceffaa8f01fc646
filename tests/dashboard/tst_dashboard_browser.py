#!/usr/bin/env python3
"""The dashboard in a real Chromium (Debian's chromium and chromium-driver,
driven by selenium) against a real collector, broker and PostgreSQL started
here. Usage: tst_dashboard_browser.py BUILD_DIR"""
import csv
import datetime
import http.cookiejar
import io
import json
import os
import pathlib
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

import openpyxl
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.support.ui import WebDriverWait as _WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import dashboard_engines as de  # noqa: E402


def WebDriverWait(driver, timeout, poll_frequency=0.5):
    # A live update swaps the page's main part: an element read during the
    # swap goes stale, and the next look finds the new one.
    return _WebDriverWait(driver, timeout, poll_frequency=poll_frequency,
                          ignored_exceptions=(StaleElementReferenceException,))

BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else "build"


def browser(download_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--window-size=1280,1000",
                "--lang=en-US"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {"download.default_directory": str(download_dir),
                                              "download.prompt_for_download": False,
                                              "intl.accept_languages": "en-US,en"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(30)
    return driver


class DashboardInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e = de.Engines(BUILD)
        try:
            cls.e.start_postgres()
            cls.e.start_broker()
            cls.e.start_collector()
            expected = de.publish_fixture(cls.e)
            if not de.wait_for(lambda: int(cls.e.value("SELECT count(*) FROM records")) >=
                               expected, 60):
                raise RuntimeError("fixture not stored:\n" + cls.e.log("collect.log"))
            cls.e.add_user("anna", "anna-password-1", "admin")
            cls.e.add_user("piotr", "piotr-password-1", "viewer")
            cls.url = cls.e.start_dashboard()
            cls.downloads = pathlib.Path(tempfile.mkdtemp(prefix="talvik90-dl-"))
            cls.driver = browser(cls.downloads)
        except Exception:
            cls.e.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "driver", None):
            cls.driver.quit()
        cls.e.stop()

    # --- helpers ---
    def login(self, name="anna", password="anna-password-1"):
        d = self.driver
        d.get(self.url + "/login")
        d.find_element(By.NAME, "name").send_keys(name)
        d.find_element(By.NAME, "password").send_keys(password)
        d.find_element(By.CSS_SELECTOR, "form.login button").click()

    def site_today(self, site):
        row = self.driver.find_elements(By.CSS_SELECTOR, f'#sites tr[data-site="{site}"]')
        return row[0].find_elements(By.TAG_NAME, "td")[1].get_attribute("data-sort") if row else None

    def sql_today(self):
        return dict(r.split("|") for r in self.e.psql(
            "SELECT c.site, sum(r.increment) FROM records r JOIN counters c ON c.id = r.counter "
            "WHERE r.local_time::date = current_date AND c.retired_at IS NULL GROUP BY 1"))

    def opener(self, name, password):
        """A client of our own (for what a browser does not show: status codes)."""
        jar = http.cookiejar.CookieJar()
        op = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
        op.open(self.url + "/login",
                data=urllib.parse.urlencode({"name": name, "password": password}).encode())
        page = op.open(self.url + "/alarms").read().decode()
        token = page.split('data-live="', 1)[1].split('"', 1)[0]
        return op, token

    def post(self, op, path, fields):
        try:
            return op.open(self.url + path, data=urllib.parse.urlencode(fields).encode()).status
        except urllib.error.HTTPError as err:
            return err.code

    # --- the tests, in order ---
    def test_1_wrong_password_refused_and_slowed(self):
        self.driver.delete_all_cookies()
        started = time.monotonic()
        self.login(password="not-the-password")
        self.assertIn("Wrong user or password", self.driver.page_source)
        self.assertGreaterEqual(time.monotonic() - started, 1.0)
        self.assertEqual(self.driver.current_url, self.url + "/login")
        # The next failure waits longer; an unknown name is refused the same way.
        started = time.monotonic()
        data = urllib.parse.urlencode({"name": "nobody", "password": "x"}).encode()
        with self.assertRaises(urllib.error.HTTPError) as refused:
            urllib.request.urlopen(self.url + "/login", data=data)
        self.assertEqual(refused.exception.code, 401)
        self.assertGreaterEqual(time.monotonic() - started, 1.0)
        self.assertIn('failed login for "nobody"', self.e.log("dashboard.log"))

    def test_2_sites_list_the_fixture_with_sql_totals(self):
        self.login()
        WebDriverWait(self.driver, 10).until(lambda d: d.current_url.endswith("/sites"))
        expected = self.sql_today()
        self.assertEqual(sorted(expected), ["bldA", "bldB", "bldC"])
        for site, persons in expected.items():
            self.assertEqual(self.site_today(site), persons, site)
        total = sum(int(v) for v in expected.values())
        shown = self.driver.find_element(By.ID, "total-today").text
        self.assertEqual(int("".join(ch for ch in shown if ch.isdigit())), total)
        # The session cookie is not for scripts, and not for other sites' requests.
        cookie = self.driver.get_cookie("talvik90_session")
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        # Filtering hides the other sites; sorting by today puts the largest first.
        box = self.driver.find_element(By.ID, "filter")
        box.send_keys("bldB")
        visible = [r.get_attribute("data-site") for r in
                   self.driver.find_elements(By.CSS_SELECTOR, "#sites tbody tr") if r.is_displayed()]
        self.assertEqual(visible, ["bldB"])
        box.clear()
        box.send_keys(" ")
        box.clear()
        self.driver.find_elements(By.CSS_SELECTOR, "#sites th")[1].click()
        order = [r.get_attribute("data-site") for r in
                 self.driver.find_elements(By.CSS_SELECTOR, "#sites tbody tr")]
        self.assertEqual(order, sorted(expected, key=lambda s: -int(expected[s])))

    def test_3_new_record_appears_live(self):
        self.driver.get(self.url + "/sites")
        WebDriverWait(self.driver, 10).until(
            lambda d: "on" in d.find_element(By.ID, "live").get_attribute("class"))
        before = int(self.site_today("bldA"))
        count = int(self.e.value("SELECT count(*) FROM records"))
        total = int(self.e.value("SELECT max(total) FROM records WHERE counter = 'bldA-door1'"))
        now = datetime.datetime.now().astimezone().replace(microsecond=0)
        self.e.publish("talvik90/bldA-door1/record", de.record(now, total + 7, 7))
        self.assertTrue(de.wait_for(
            lambda: int(self.e.value("SELECT count(*) FROM records")) > count, 20, step=0.02))
        committed = time.monotonic()
        WebDriverWait(self.driver, 2, poll_frequency=0.05).until(
            lambda d: self.site_today("bldA") == str(before + 7))
        print(f"record on the page {time.monotonic() - committed:.2f} s after its commit was "
              "seen", file=sys.stderr)

    def test_4_alarm_appears_and_is_acknowledged(self):
        self.driver.get(self.url + "/alarms")
        WebDriverWait(self.driver, 10).until(
            lambda d: "on" in d.find_element(By.ID, "live").get_attribute("class"))
        self.e.publish("talvik90/bldB-door1/availability", "offline", retain=True)
        WebDriverWait(self.driver, 15).until(
            lambda d: "bldB-door1" in d.find_element(By.ID, "open-alarms").text)

        def acknowledge(d):
            # Looked up and clicked in one go: a live update may swap the row.
            row = d.find_elements(By.CSS_SELECTOR, "#open-alarms tr[data-alarm]")[0]
            self.assertIn("bldB-door1", row.text)
            self.assertIn("offline", row.text)
            row.find_element(By.CSS_SELECTOR, "button.ack").click()
            return True

        WebDriverWait(self.driver, 10).until(acknowledge)
        WebDriverWait(self.driver, 10).until(
            lambda d: "anna" in d.find_element(By.ID, "open-alarms").text)
        self.assertEqual(self.e.psql("SELECT counter, kind, acknowledged_by, acknowledged_at IS "
                                     "NOT NULL FROM alarms"),
                         ["bldB-door1|offline|anna|t"])

    def test_5_counter_is_retired(self):
        self.driver.get(self.url + "/counter?id=bldC-door1")
        self.driver.find_element(By.ID, "retire").click()
        WebDriverWait(self.driver, 10).until(lambda d: "Return to service" in d.page_source)
        self.driver.get(self.url + "/sites")
        self.assertIsNone(self.site_today("bldC"))
        self.assertEqual(self.e.value("SELECT retired_at IS NOT NULL FROM counters WHERE id = "
                                      "'bldC-door1'"), "t")
        # Its records stay; it raises no alarm any more.
        self.assertGreater(int(self.e.value("SELECT count(*) FROM records WHERE counter = "
                                            "'bldC-door1'")), 0)
        time.sleep(6)  # the collector reads the retired counters every 5 s
        self.e.publish("talvik90/bldC-door1/availability", "offline", retain=True)
        self.e.publish("talvik90/bldB-door1/availability", "online", retain=True)
        self.assertTrue(de.wait_for(lambda: self.e.value(
            "SELECT count(*) FROM alarms WHERE cleared_at IS NOT NULL") == "1", 15))
        self.assertEqual(self.e.value("SELECT count(*) FROM alarms WHERE counter = 'bldC-door1'"),
                         "0")
        self.assertNotIn("alarm bldC-door1", self.e.log("collect.log"))

    def test_6_exports_hold_the_numbers(self):
        self.driver.get(self.url + "/site?id=bldA")
        expected = self.e.psql(
            "SELECT r.counter, sum(r.increment) FROM records r WHERE r.counter LIKE 'bldA-%' AND "
            "r.local_time::date = current_date GROUP BY 1 ORDER BY 1")
        for link, name in (("a[href^='/site.csv']", "csv"), ("a[href^='/site.xlsx']", "xlsx")):
            self.driver.find_element(By.CSS_SELECTOR, link).click()
            path = de.wait_for(lambda: next(
                (p for p in self.downloads.glob("*." + name)), None), 15)
            self.assertIsNotNone(path, name)
            de.wait_for(lambda: path.stat().st_size > 0, 5)
            if name == "csv":
                rows = list(csv.reader(io.StringIO(path.read_text(encoding="utf-8"))))
            else:
                sheet = openpyxl.load_workbook(path).active
                rows = [[("" if v is None else str(v)) for v in r]
                        for r in sheet.iter_rows(min_row=3, values_only=True)]
            header, totals = rows[0], rows[-1]
            self.assertEqual(header[:3], ["Hour", "bldA-door1", "bldA-door2"])
            self.assertEqual(len(rows), 26)  # header, 24 hours, the totals
            got = [f"{header[i]}|{int(float(totals[i]))}" for i in (1, 2)]
            self.assertEqual(got, expected, name)

    def test_7_change_without_csrf_token_refused(self):
        op, token = self.opener("anna", "anna-password-1")
        self.e.publish("talvik90/bldA-door2/availability", "offline", retain=True)
        self.assertTrue(de.wait_for(lambda: self.e.value(
            "SELECT id FROM alarms WHERE counter = 'bldA-door2' AND cleared_at IS NULL"), 15))
        alarm = self.e.value("SELECT id FROM alarms WHERE counter = 'bldA-door2'")
        self.assertEqual(self.post(op, "/alarms/acknowledge", {"id": alarm}), 403)
        self.assertEqual(self.post(op, "/alarms/acknowledge", {"id": alarm, "csrf": "0" * 64}),
                         403)
        self.assertEqual(self.post(op, "/counter/retire", {"id": "bldA-door2"}), 403)
        self.assertEqual(self.e.value("SELECT acknowledged_by IS NULL FROM alarms WHERE id = "
                                      + alarm), "t")
        self.assertEqual(self.e.value("SELECT retired_at IS NULL FROM counters WHERE id = "
                                      "'bldA-door2'"), "t")
        # A viewer may look, not change, even with its own token.
        viewer, viewer_token = self.opener("piotr", "piotr-password-1")
        self.assertEqual(self.post(viewer, "/alarms/acknowledge",
                                   {"id": alarm, "csrf": viewer_token}), 403)
        # With the token, the same change is made.
        self.assertEqual(self.post(op, "/alarms/acknowledge", {"id": alarm, "csrf": token}), 200)
        self.assertEqual(self.e.value("SELECT acknowledged_by FROM alarms WHERE id = " + alarm),
                         "anna")

    def test_8_polish_by_the_browsers_choice(self):
        op, _ = self.opener("piotr", "piotr-password-1")
        for language, words in (("pl-PL,pl;q=0.9,en;q=0.5", ["Obiekty", "Dziś", "Tydzień temu"]),
                                ("en-GB,en;q=0.9", ["Sites", "Today", "A week ago"]),
                                ("de-DE", ["Sites"])):
            request = urllib.request.Request(self.url + "/sites",
                                             headers={"Accept-Language": language})
            page = op.open(request).read().decode()
            for w in words:
                self.assertIn(w, page, language)


if __name__ == "__main__":
    unittest.main(verbosity=2)
