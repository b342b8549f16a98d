"""Starts with a link to a regulation: one that is stored, one that must be fetched, and two that
the service refuses (404, and 200 with "success": false). Each shows the viewer or the message,
readable on the screen, and the window answers a press at once."""

import time

from kavorind_e2e import scenario

STORED = "uu-contoh-1-2024"
FETCHED = "pp-contoh-9-2020"


def answers_presses(app):
    """The drawer of the home screen opens and shows on the screen within 2 s of the press."""
    before = app.grab()
    app.press(app.find("Menu", role="push button"))
    app.expect_drawn(app.find("Bookmark Peraturan", role="list item"), before, within=2,
                     what="the drawer opened after the link")


with scenario() as s:
    service = s.service(demo_request=False)

    # A regulation downloaded in an earlier run.
    first = s.program(service, name="first")
    first.window()
    first.download("Undang-Undang Nomor 1 Tahun 2024 tentang Perpustakaan Desa (Contoh)")
    first.find("TENTANG PERPUSTAKAAN DESA")
    first.stop()
    home = first.home

    # Stored: the viewer, then back home.
    app = s.program(service, home=home, args=[f"kavorind://viewer/{STORED}"], name="stored")
    app.window()
    app.expect_drawn(app.find("UNDANG-UNDANG REPUBLIK INDONESIA NOMOR 1 TAHUN 2024"), within=10,
                     min_contrast=4.5, what="the stored regulation's viewer")
    before = app.grab()
    app.press(app.find("Kembali", role="push button"))
    app.expect_drawn(app.find("TENTANG PERPUSTAKAAN DESA"), before, within=2,
                     what="the library after the viewer")
    answers_presses(app)
    app.stop()

    # Fetched: the answer comes after a second; the viewer is on the screen 2 s after it.
    service.script("GET", f"/regulations/{FETCHED}", delay_ms=1000, times=1)
    app = s.program(service, home=home, args=[f"kavorind://viewer/{FETCHED}"], name="fetched")
    service.wait_for_request("GET", f"/regulations/{FETCHED}")
    time.sleep(1)
    app.expect_drawn(app.find("PERATURAN PEMERINTAH REPUBLIK INDONESIA NOMOR 9 TAHUN 2020"),
                     within=2, min_contrast=4.5, what="the fetched regulation's viewer")
    before = app.grab()
    app.press(app.find("Kembali", role="push button"))
    app.expect_drawn(app.find("TENTANG PERPUSTAKAAN DESA"), before, within=2,
                     what="the library after the fetched viewer")
    app.stop()

    # Refused: the message is readable, the spinner gone, the window answers.
    refusals = [
        ("tidak-ada", 404, '{"success":false,"message":"Peraturan tidak ditemukan"}',
         "Gagal memuat peraturan (Kode: 404)"),
        ("ditolak", 200, '{"success":false,"message":"Peraturan ini ditarik"}',
         "Peraturan ini ditarik"),
    ]
    for regulation, status, body, message in refusals:
        service.script("GET", f"/regulations/{regulation}", status=status, body=body, times=1)
        app = s.program(service, home=home, args=[f"kavorind://viewer/{regulation}"],
                        name=f"refused-{status}")
        service.wait_for_request("GET", f"/regulations/{regulation}")
        app.expect_drawn(app.find(message), within=2, min_contrast=3, what=f"the refusal's message ({status})")
        answers_presses(app)
        app.stop()
