import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Controls.Basic
import ".."

// One entry on a VComboBox's sheet; the entry the keys or the pointer are on shows checked.
VCheckBox {
    id: row

    required property var model
    required property int index
    required property T.ComboBox combo
    readonly property bool highlighted: row.combo.highlightedIndex === row.index

    width: ListView.view ? ListView.view.width : 0
    height: 56
    padding: 8
    spacing: 16
    font: row.combo.font
    text: row.combo.textRole ? row.model[row.combo.textRole] : ""
    checked: row.highlighted
    indicatorPadding: 10
    indicator.width: 40
    indicator.height: 40

    contentItem: Label {
        text: row.text
        font: row.font
        visible: row.text !== ""
        color: row.enabled && row.checked ? "white" : "#929292"
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        leftPadding: row.indicator.width + row.spacing
    }

    background: Rectangle {
        color: "white"
        opacity: row.highlighted ? 0.1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    // The box chooses as the row does, so the owner hears of it through activated().
    onIndicatorClicked: row.clicked()
}
