"""A note written on a provision in the viewer is in the notes list ("Anotasi & Catatan")."""

from kavorind_e2e import scenario

TITLE = "Undang-Undang Nomor 1 Tahun 2024 tentang Perpustakaan Desa (Contoh)"
PROVISION = "Perpustakaan Desa adalah perpustakaan yang diselenggarakan oleh pemerintah desa."
NOTE = "Berlaku juga untuk perpustakaan kelurahan"

with scenario() as s:
    service = s.service(demo_request=False)
    app = s.program(service)
    app.window()
    app.sign_in()
    app.download(TITLE)
    app.press(app.find("TENTANG PERPUSTAKAAN DESA"))

    app.press(app.in_row_of(app.find(PROVISION), "Catatan"))
    app.type_into(app.find("Catatan", role="text"), NOTE)
    before = app.grab()
    app.press(app.find("Tambah Catatan", role="push button"))
    # The dialog lists the saved note above its form.
    app.expect_drawn(app.find(NOTE, role="label"), before, within=2, min_contrast=4.5,
                     what="the saved note in the note dialog")
    app.press(app.find("Tutup", role="push button"))
    app.wait_gone("Tambah Catatan")

    app.press(app.find("Kembali", role="push button"))
    app.press(app.find("Menu", role="push button"))
    app.press(app.find("Setting", role="list item"))
    app.press(app.find("Anotasi & Catatan", role="list item"))
    before = app.grab()
    note = app.find(contains=NOTE, role="label")
    app.expect_drawn(note, before, within=2, min_contrast=4.5, what="the note in the notes list")
