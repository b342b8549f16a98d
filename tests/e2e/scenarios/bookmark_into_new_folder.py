"""A folder made in the bookmark list, and a provision bookmarked into a new folder from the
viewer: "Simpan" pressed three times 150 ms apart, and Enter three times in the name field, make
one folder each at the service."""

import time

from kavorind_e2e import expect, scenario

TITLE = "Undang-Undang Nomor 1 Tahun 2024 tentang Perpustakaan Desa (Contoh)"
PROVISION = "Perpustakaan Desa adalah perpustakaan yang diselenggarakan oleh pemerintah desa."


def settled_folders(service):
    """The names of the service's folders once the uploads have stopped coming for a second."""
    last = None
    while True:
        count = len(service.requests("POST", "/folders/sync"))
        if count == last:
            return sorted(f["name"] for f in service.list("demo", "folders"))
        last = count
        time.sleep(1)


with scenario() as s:
    service = s.service(demo_request=False)
    app = s.program(service)
    app.window()
    app.sign_in()

    # The bookmark list: "Folder Baru", a name, "Simpan" three times.
    app.press(app.find("Menu", role="push button"))
    app.press(app.find("Bookmark Peraturan", role="list item"))
    app.press(app.find("Folder Baru", role="push button"))
    app.type_into(app.find("Nama Folder", role="text"), "Pajak")
    before = app.grab()
    app.press_repeatedly(app.find("Simpan", role="push button"), 6)
    app.wait_gone("Buat Folder Baru")
    folders = settled_folders(service)
    expect(folders == ["Pajak"], f"the service holds the folders {service.list('demo', 'folders')}, not one")
    app.expect_drawn(app.find("Pajak (0)", role="push button"), before, within=2,
                     what="the new folder's chip")
    app.press(app.find("Kembali", role="push button"))

    # The viewer: bookmark, "Atur Folder", "Folder Baru", a name, Enter three times: the new
    # folder is the chosen one, and "Simpan ke Folder Ini" puts the bookmark there.
    app.download(TITLE)
    app.press(app.find("TENTANG PERPUSTAKAAN DESA"))
    app.press(app.in_row_of(app.find(PROVISION), "Bookmark"))
    app.press(app.find("Atur Folder", role="push button"))
    app.press(app.find("Folder Baru", role="push button"))
    app.type_into(app.find("Nama Folder", role="text"), "Hukum Desa")
    app.key("Return", times=3)
    app.wait_gone("Buat Folder Baru")
    app.find("📁 Hukum Desa", role="combo box")
    folders = settled_folders(service)
    expect(folders == ["Hukum Desa", "Pajak"],
           f"the service holds the folders {folders}, not \"Hukum Desa\" and \"Pajak\"")
    before = app.grab()
    app.press(app.find("Simpan ke Folder Ini", role="push button"))
    app.expect_drawn(app.find("Hukum Desa", role="label"), before, within=2,
                     what="the bookmark's new folder in the folder dialog")
