import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind

// The note list opened on three stored notes: the placeholders, then the cards newest first
// with their note and link; the edit dialog saves a changed note, which comes first.
Item {
    id: root
    width: 800
    height: 1600

    Component {
        id: screenComponent
        AnnotationsScreen { anchors.fill: parent }
    }

    TestCase {
        name: "AnnotationsScreen"
        when: windowShown

        // A card once the list has laid it out.
        function cardOf(screen, id) {
            tryVerify(() => findChild(screen, "annotationCard_" + id) !== null, 3000)
            return findChild(screen, "annotationCard_" + id)
        }

        function cards(screen) {
            const rows = screen.listState.rows
            const out = []
            for (let i = 0; i < rows.count; ++i)
                out.push(rows.data(rows.index(i, 0), Qt.UserRole + 1))
            return out
        }

        function test_opensWithTheStoredNotes() {
            // The list is a snapshot taken when the start delay ends: under load the store may
            // still be reading its list then, so the screen opens once the store holds it.
            tryVerify(() => AnnotationsProvider.annotations.length === 3, 10000)
            const screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            const state = screen.listState
            verify(state.isLoading)
            tryCompare(state, "isLoading", false, 3000)
            compare(cards(screen).map(c => c.id), ["b3", "b2", "b1"])
            tryVerify(() => findChild(screen, "annotationCard_b1") !== null)
            const card = findChild(screen, "annotationCard_b3")
            compare(findChild(card, "noteText").text, "Catatan b3")
            verify(findChild(card, "linkBar").visible)
            compare(findChild(screen, "savedEmptyState").visible, false)

            // Edit the oldest note through its dialog.
            const oldest = cardOf(screen, "b1")
            mouseClick(findChild(oldest, "annotationAction_2"))
            const dialog = findChild(screen, "editNoteDialog")
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Edit Catatan: PASAL 1")
            const noteField = findChild(screen, "editNoteField")
            compare(noteField.text, "Catatan b1")
            noteField.text = "  Tafsiran baru  "
            findChild(screen, "editLinkField").text = "   "
            dialog.accept()
            tryCompare(dialog, "visible", false)
            tryVerify(() => cards(screen).length === 3 && cards(screen)[0].id === "b1", 3000)
            compare(cards(screen)[0].note, "Tafsiran baru")
            compare(cards(screen)[0].link, "")

            // A confirmed deletion.
            mouseClick(findChild(cardOf(screen, "b2"), "annotationAction_3"))
            const del = findChild(screen, "deleteNoteDialog")
            tryCompare(del, "opened", true)
            mouseClick(findChild(screen, "deleteNoteConfirm"))
            tryCompare(del, "visible", false)
            compare(cards(screen).map(c => c.id), ["b1", "b3"])
            compare(Messenger.text, "Catatan berhasil dihapus")

            // A search that finds nothing, behind placeholders for a moment.
            let placeholders = false
            const watch = () => placeholders = placeholders || state.isLoading
            state.loadingChanged.connect(watch)
            state.onSearchChanged("tidak ada")
            tryVerify(() => placeholders, 10000)
            tryCompare(state, "isLoading", false, 10000)
            state.loadingChanged.disconnect(watch)
            verify(findChild(screen, "savedEmptyState").visible)
            compare(findChild(screen, "savedEmptyTitle").text, "Catatan tidak ditemukan")
        }
    }
}
