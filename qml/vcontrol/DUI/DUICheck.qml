import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "../Components"
import "dui.js" as Dui

// One bit of a device variable as a switch.
DUIItem {
    id: control

    property int bit: 0
    property var caption: null
    property var variable: null
    property bool readOnly: false
    property bool animated: false

    // Only a text names a device variable.
    readonly property string variableName: typeof control.props.variable === "string" ? control.props.variable : ""
    readonly property var target: control.device ? control.device.hmiVariable(control.variableName) : null
    // Until the device's value has arrived the other bits are unknown, so a flip would write them wrong.
    readonly property bool known: control.target !== null && control.target.valid === true

    // The device follows the write: one it does not take leaves the variable with what the
    // device holds, and the user is told.
    function flip() {
        const target = control.device ? control.device.hmiVariable(control.variableName) : null
        if (!target || target.valid !== true)
            return
        control.device.writeHmiVariable(control.variableName, Number(target.value) ^ (1 << control.bit),
                                        control.caption === null || control.caption === undefined
                                        ? "" : String(control.caption))
    }

    enabled: !control.readOnly

    onVariableChanged: {
        if (control.variable !== null && control.variable !== undefined && !control.animated)
            Dui.setLater(control, "animated", true)
    }

    contentDUIItem: RowLayout {
        VSwitch {
            objectName: "switch"
            Layout.fillWidth: control.props.compact !== 2
            enabled: control.known
            text: control.caption === null || control.caption === undefined ? "" : String(control.caption)
            color: control.color
            animated: control.animated
            checked: (Number(control.variable) & (1 << control.bit)) !== 0
            font: control.font
            onToggled: control.flip()
        }
    }
}
