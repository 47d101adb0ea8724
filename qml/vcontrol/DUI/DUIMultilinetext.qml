import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel

DUIItem {
    id: control

    property bool readOnly: false

    enabled: !control.readOnly

    contentDUIItem: Label {
        text: control.props.text === undefined || control.props.text === null
              ? "" : String(control.props.text)
        color: control.color
        font: control.font
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
