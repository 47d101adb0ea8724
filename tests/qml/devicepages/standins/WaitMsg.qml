import QtQuick
import QtQuick.Controls

// Stand-in for the wait page until it lands.
Page {
    id: wait
    property string text
    property bool previosVisible: false
    property bool forwardVisible: false
    title: qsTr("Ждите...")
    Label { anchors.centerIn: parent; text: wait.text }
}
