"""A new user signs in: the home screen and its notice of a fulfilled request come on the screen,
and the notice goes when it is acknowledged."""

import time

from kavorind_e2e import log, scenario

with scenario() as s:
    service = s.service()
    app = s.program(service)
    app.window()
    app.expect_drawn(app.find("Belum Ada Peraturan Terunduh"), within=10)

    app.press(app.find("Masuk", role="push button"))
    app.expect_drawn(app.find("Login Kavorind"), within=2)
    app.type_into(app.find("Username / Email", role="text"), "demo")
    app.type_into(app.find(role="password text"), "demo1234")
    # A slow service: the spinner turns for a second before the answer comes.
    service.script("POST", "/auth/login", delay_ms=1000, times=1)
    app.key("Return")
    while not service.requests("POST", "/auth/login"):
        time.sleep(0.05)
    time.sleep(0.8)
    before = app.grab()

    # Once the answer is there, the home screen is on the screen within 2 s.
    started = time.monotonic()
    home = app.find("Belum Ada Peraturan Terunduh")
    app.expect_drawn(home, before, within=2, what="the home screen after signing in")
    app.expect_drawn(app.find("Login Berhasil!"), before, within=2 - (time.monotonic() - started),
                     what="the sign-in's success message")
    log(f"home screen shown {time.monotonic() - started:.2f} s after Enter")

    # The request notice comes with the home screen's next check (every 15 s).
    before = app.grab()
    title = app.find("Request Terpenuhi", timeout=30)
    app.expect_drawn(title, before, within=2, min_contrast=4.5, what="the request notice")
    ok = app.find("Bagus", role="push button")
    before = app.grab()
    app.press(ok)
    app.wait_gone("Request Terpenuhi", timeout=5)
    app.expect_drawn(home, before, within=2, what="the home screen without the notice")
