import QtQuick
import QtQuick.Controls

// An editing page as the device pages are built: its field hands what was typed to its
// row when editing finishes, onApply commits the row to `saved` (the data source), and
// each activation rebuilds the row from `saved`.
Page {
    id: page

    property string currentUrl: "edit"
    property bool previosVisible: true
    property bool forwardVisible: false
    property var saved: ({ value: "stored" })
    property string row: saved.value
    property alias field: field

    function onApply() {
        saved.value = row
    }

    function onActivated(forward) {
        row = saved.value
        field.text = row
    }

    TextField {
        id: field
        objectName: "editField"
        x: 20
        y: 20
        width: 200
        text: "stored"
        onEditingFinished: page.row = text
    }
}
