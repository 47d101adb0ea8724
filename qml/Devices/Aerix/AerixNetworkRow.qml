import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One network of the list: its name, a mark for a favourite and one for a network in reach.
ItemDelegate {
    id: row

    required property var model
    property bool favouritesOnly: false
    property string iconFamily: ""

    objectName: "row_" + row.model.ssid
    width: ListView.view.width
    visible: !row.favouritesOnly || row.model.fav
    height: visible ? implicitHeight : 0

    contentItem: RowLayout {
        Label {
            Layout.fillWidth: true
            text: row.model.ssid
            elide: Text.ElideRight
        }
        // The icon font's star and signal: it has no glyphs at plain letters.
        Label {
            objectName: "favMark"
            visible: row.model.fav
            text: "\uf005"
            font.family: row.iconFamily
        }
        Label {
            objectName: "activeMark"
            visible: row.model.active
            text: "\uf1eb"
            font.family: row.iconFamily
        }
    }
}
