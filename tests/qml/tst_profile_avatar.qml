import QtQuick
import QtTest
import Kavorind

// The avatar as the screens place it: the photo of a data URI, else the initial on its colour.
TestCase {
    id: testCase
    name: "ProfileAvatar"
    visible: true
    width: 300
    height: 200
    when: windowShown

    readonly property string redPixels: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg=="

    Component {
        id: avatarComponent
        ProfileAvatar {}
    }

    function make(props) {
        const a = createTemporaryObject(avatarComponent, testCase, props)
        verify(a)
        return a
    }

    function child(item, name) {
        return findChild(item, name)
    }

    function test_initialOnTheNamesColour() {
        const a = make({ username: "budi", profilePhoto: null, radius: 18 })
        compare(a.width, 36)
        compare(a.height, 36)
        compare(child(a, "avatarInitial").text, "B")
        verify(child(a, "avatarInitialCircle").visible)
        compare(child(a, "avatarInitial").font.pixelSize, Math.round(18 * 0.9))
        const other = make({ username: "BUDI", profilePhoto: "", radius: 30 })
        compare(child(other, "avatarInitialCircle").color, child(a, "avatarInitialCircle").color)
    }

    function test_emptyNameDrawsT() {
        const a = make({ username: "   ", radius: 18 })
        compare(child(a, "avatarInitial").text, "T")
    }

    function test_dataUriShowsThePicture() {
        const a = make({ username: "budi", profilePhoto: redPixels, radius: 36 })
        const face = child(a, "avatarPicture")
        verify(face.hasPicture)
        // Decoded on a worker thread: the grey circle until then.
        tryVerify(() => face.loaded)
        verify(!child(a, "avatarInitialCircle").visible)
        // A removed photo brings the initial back.
        a.profilePhoto = ""
        verify(!face.hasPicture)
        verify(child(a, "avatarInitialCircle").visible)
    }

    function test_generatorAddressDrawsTheInitial() {
        const a = make({ username: "sari", profilePhoto: "https://ui-avatars.com/api/?name=Sari" })
        verify(!child(a, "avatarPicture").hasPicture)
        compare(child(a, "avatarInitial").text, "S")
    }

    function test_undecodableDataUriDrawsTheInitial_data() {
        return [
            { tag: "not Base64", photo: "data:image/jpeg;base64,@@@" },
            // Base64 of bytes that are no raster picture: an SVG, text.
            { tag: "SVG", photo: "data:image/svg+xml;base64," + Qt.btoa(
                  "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                  + "<rect width='8' height='8' fill='red'/></svg>") },
            { tag: "text", photo: "data:image/png;base64," + Qt.btoa("bukan gambar") }
        ]
    }

    function test_undecodableDataUriDrawsTheInitial(data) {
        const a = make({ username: "sari", profilePhoto: data.photo })
        const face = child(a, "avatarPicture")
        tryVerify(() => !face.hasPicture)
        verify(!face.loaded)
        verify(child(a, "avatarInitialCircle").visible)
        compare(child(a, "avatarInitial").text, "S")
    }

    function test_bannerSlotIsEmpty() {
        const banner = createTemporaryQmlObject("import Kavorind; AdBannerWidget {}", testCase)
        compare(banner.implicitWidth, 0)
        compare(banner.implicitHeight, 0)
        compare(banner.children.length, 0)
    }
}
