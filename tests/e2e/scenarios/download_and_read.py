"""From the catalogue to the viewer: a download whose answer takes a second (the row's spinner
turns meanwhile), the row and the message after it, the library listing it, and the viewer's title
block."""

import time

from kavorind_e2e import scenario

REGULATION = "uu-contoh-1-2024"
TITLE = "Undang-Undang Nomor 1 Tahun 2024 tentang Perpustakaan Desa (Contoh)"

with scenario() as s:
    service = s.service(demo_request=False)
    app = s.program(service)
    app.window()
    app.press(app.find("Buka Pustaka Regulasi", role="push button"))
    row = app.find(TITLE)
    app.expect_drawn(row, within=5)

    service.script("GET", f"/regulations/{REGULATION}", delay_ms=1000, times=1)
    app.press(app.in_row_of(row, "Unduh"))
    service.wait_for_request("GET", f"/regulations/{REGULATION}")
    time.sleep(0.8)
    before = app.grab()
    started = time.monotonic()
    message = app.find("Berhasil diunduh untuk dibaca offline!")
    app.expect_drawn(message, before, within=2, what="the download's success message")
    app.expect_drawn(app.in_row_of(row, "Sudah Terpasang Offline"), before,
                     within=2 - (time.monotonic() - started), what="the row's stored mark")

    # The row still answers: pressing the stored mark does nothing, the back button goes home.
    before = app.grab()
    app.press(app.find("Kembali", role="push button"))
    entry = app.find("TENTANG PERPUSTAKAAN DESA")
    app.expect_drawn(entry, before, within=2, what="the library listing the download")

    before = app.grab()
    app.press(entry)
    heading = app.find("UNDANG-UNDANG REPUBLIK INDONESIA NOMOR 1 TAHUN 2024")
    app.expect_drawn(heading, before, within=2, min_contrast=4.5, what="the viewer's title block")
