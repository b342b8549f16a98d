import QtQuick
import Kavorind

// The user's avatar: a circle of the given radius with the photo (a data URI or a web address),
// or else the capital initial of the user name in white on the name's colour.
Item {
    id: avatar
    // A text, or null / undefined when the user has no photo.
    property var profilePhoto: null
    property string username: ""
    property real radius: 18

    implicitWidth: radius * 2
    implicitHeight: radius * 2
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        objectName: "avatarInitialCircle"
        anchors.fill: parent
        radius: width / 2
        visible: !face.hasPicture
        color: face.backgroundColor
        antialiasing: true

        Text {
            objectName: "avatarInitial"
            anchors.centerIn: parent
            text: face.initial
            textFormat: Text.PlainText
            color: AppTheme.onAccent
            font.bold: true
            font.pixelSize: Math.max(1, avatar.radius * 0.9)
        }
    }

    AvatarPicture {
        id: face
        objectName: "avatarPicture"
        anchors.fill: parent
        profilePhoto: typeof avatar.profilePhoto === "string" ? avatar.profilePhoto : ""
        username: avatar.username
    }
}
