import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "../Components"
import "dui.js" as Dui
import "qrc:/Components/numbertext.js" as NumberText

// One value of the device, shown in the element's format and changed on the editor page.
DUIItem {
    id: control

    property var variable: null
    property var format: null
    property var caption: null
    property var preffix: null
    property var suffix: null
    property var base: null
    property var precision: null
    property var decimals: null
    property var min: null
    property var max: null
    property var popup: null
    property bool multi: false
    property string multiSeparator: ", "
    property string multiRange: "-"
    property string icon: ""
    property bool readOnly: false

    property string displayValue: ""
    property string displayIcon: ""
    property bool animated: false
    property alias map: mapItems
    property alias editor: editorLoader

    readonly property string shownFormat: {
        const f = control.props.format
        return ["int", "float", "decimal", "map", "days"].indexOf(f) !== -1 ? f : "int"
    }
    readonly property bool inlineMap: control.format === "map" && control.popup === false
    // Only a text names a device variable: a number here (a schedule slot's own mask) is a
    // value, and writing it under its digits would reach a register of another meaning.
    readonly property string variableName: typeof control.props.variable === "string" ? control.props.variable : ""

    signal beforeEditorOpen()

    function setValue(value) {
        const editor = control.ensureEditor()
        if (editor)
            return editor.setValue(value)
        return false
    }

    // The editor is made when it is first needed: a screen holds many fields and the
    // user opens few of them. From then on it lives as long as the element.
    function ensureEditor() {
        editorLoader.active = true
        return editorLoader.item
    }

    // Writes into the device variable and sends it; false when the description names none.
    // The device follows the write: one it does not take leaves the variable with what the
    // device holds, and the user is told.
    function writeValue(value) {
        if (!control.device)
            return false
        return control.device.writeHmiVariable(control.variableName, value,
                                               control.caption === null || control.caption === undefined
                                               ? "" : String(control.caption))
    }

    // Fixed notation with the fraction digits the rounded value needs, in a form the
    // field's editor reads back as the same number.
    function formatNumber(value, digits) {
        return NumberText.show(value, digits)
    }

    function mapItem(i) {
        return mapItems.objectAt(i)
    }

    function convert() {
        const value = control.variable
        try {
            switch (control.shownFormat) {
            case "int":
                control.displayValue = value === null || value === undefined
                        ? "" : Number(value).toString(control.base === null ? 10 : control.base)
                control.displayIcon = control.icon
                break
            case "float":
                control.displayValue = value === null || value === undefined ? "" : formatNumber(value, control.precision)
                control.displayIcon = control.icon
                break
            case "decimal":
                control.displayValue = value === null || value === undefined
                        ? "" : formatNumber(Number(value) / Math.pow(10, Number(control.decimals) || 0), control.precision)
                control.displayIcon = control.icon
                break
            case "map":
                convertMap(value)
                break
            }
        } catch (e) {
            // A radix the number cannot take keeps the previous text.
        }
        if (value !== null && value !== undefined && !control.animated)
            Dui.setLater(control, "animated", true)
    }

    function convertMap(value) {
        if (control.multi && mapItems.count > 0) {
            for (let i = 0; i < mapItems.count; ++i) {
                const entry = mapItem(i)
                if (entry && !entry.available && entry.value === value) {
                    control.displayValue = entry.caption === null ? "" : String(entry.caption)
                    control.displayIcon = entry.resource === null ? "" : String(entry.resource)
                    return
                }
            }
            const runs = []
            let run = []
            for (let i = 0; i < mapItems.count; ++i) {
                const entry = mapItem(i)
                if (!entry || !entry.available)
                    continue
                if ((entry.value & value) !== 0) {
                    run.push(entry.caption === null ? "" : String(entry.caption))
                } else {
                    if (run.length > 0)
                        runs.push(run)
                    run = []
                }
            }
            if (run.length > 0)
                runs.push(run)
            control.displayValue = runs.map(function(r) {
                return r.length > 1 ? r[0] + control.multiRange + r[r.length - 1] : r[0]
            }).join(control.multiSeparator)
            control.displayIcon = ""
            return
        }
        for (let i = 0; i < mapItems.count; ++i) {
            const entry = mapItem(i)
            if (entry && entry.value === value) {
                control.displayValue = Qt.binding(function() { return entry.caption === null ? "" : String(entry.caption) })
                control.displayIcon = Qt.binding(function() { return entry.resource === null ? control.icon : String(entry.resource) })
                return
            }
        }
        control.displayValue = ""
        control.displayIcon = control.icon
    }

    // The next available entry after the current one, round the map.
    function stepMap() {
        let current = -1
        for (let i = 0; i < mapItems.count; ++i) {
            if (mapItem(i).value === control.variable) {
                current = i
                break
            }
        }
        if (current < 0)
            return
        for (let step = 1; step < mapItems.count; ++step) {
            const entry = mapItem((current + step) % mapItems.count)
            if (entry.available) {
                writeValue(entry.value)
                return
            }
        }
    }

    function openEditor() {
        app.stack.pushOverlay("qrc:/vcontrol/Pages/DUIFieldEdit.qml", { field: control })
    }

    enabled: !control.readOnly

    onVariableChanged: convert()
    onApplied: convert()

    Instantiator {
        id: mapItems

        model: control.props.map instanceof Array ? control.props.map : []

        delegate: QtObject {
            id: entry

            required property var modelData
            property var caption: null
            property var resource: null
            property var value: null
            property bool available: true

            Component.onCompleted: {
                const record = entry.modelData
                if (record === null || typeof record !== "object")
                    return
                for (const key of ["caption", "resource", "value", "available"]) {
                    if (!record.hasOwnProperty(key))
                        continue
                    const v = record[key]
                    try {
                        if (typeof v === "string" && control.device) {
                            const variable = control.device.hmiVariable(v)
                            if (variable) {
                                entry[key] = Qt.binding(function() { return variable.value })
                                continue
                            }
                            const trigger = control.device.hmiTrigger(v)
                            if (trigger) {
                                entry[key] = Qt.binding(function() { return trigger.result })
                                continue
                            }
                            const resource = control.device.hmiResource ? control.device.hmiResource[v] : undefined
                            if (resource && typeof resource.data === "string") {
                                entry[key] = resource.data
                                continue
                            }
                        }
                        entry[key] = v
                    } catch (e) {
                        // A value the entry cannot take is skipped.
                    }
                }
                control.convert()
            }
        }
    }

    Loader {
        id: editorLoader
        visible: false
        active: false
        sourceComponent: control.format === "map" ? mapEditor : numberEditor
    }

    Component {
        id: numberEditor

        DUIFieldNumberEditor {
            field: control
        }
    }

    Component {
        id: mapEditor

        DUIFieldMapEditor {
            field: control
        }
    }

    contentDUIItem: Loader {
        id: form

        sourceComponent: control.props.compact === 2 ? shortForm
                       : control.props.format === "map" && control.props.popup === false && !control.readOnly ? buttonForm
                       : control.icon === "" ? shortForm : expandForm

        MouseArea {
            anchors.fill: parent
            enabled: control.enabled
            onClicked: {
                if (control.inlineMap)
                    control.stepMap()
                else
                    control.openEditor()
            }
            onPressAndHold: {
                if (control.inlineMap)
                    control.openEditor()
            }
        }
    }

    Component {
        id: shortForm

        RowLayout {
            spacing: 4

            Label {
                property bool mayElide: true
                Layout.fillWidth: control.props.compact !== 2
                Layout.alignment: Qt.AlignVCenter
                text: control.caption === null || control.caption === undefined ? "" : String(control.caption)
                visible: text !== ""
                color: control.color
                font: control.font
                elide: Text.ElideRight
            }
            Label {
                objectName: "value"
                Layout.alignment: Qt.AlignVCenter
                text: control.affixed()
                color: control.color
                font: control.font
            }
            VColorizedIcon {
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                color: control.color
                source: control.displayIcon
                visible: control.displayIcon !== ""
            }
        }
    }

    Component {
        id: expandForm

        ColumnLayout {
            RowLayout {
                Layout.fillWidth: true

                Label {
                    property bool mayElide: true
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: control.caption === null || control.caption === undefined ? "" : String(control.caption)
                    visible: text !== ""
                    color: control.color
                    font: control.font
                    elide: Text.ElideRight
                }
                VColorizedIcon {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    color: control.color
                    source: control.displayIcon
                    visible: control.displayIcon !== ""
                }
            }
            Label {
                objectName: "value"
                Layout.fillWidth: true
                text: control.affixed()
                color: control.color
                font.pointSize: 30
                font.bold: true
            }
        }
    }

    Component {
        id: buttonForm

        RowLayout {
            Label {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: control.caption === null || control.caption === undefined ? "" : String(control.caption)
                visible: text !== ""
                color: control.color
                font: control.font
            }
            Item {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64

                Control {
                    anchors.centerIn: parent
                    width: 56
                    height: 56
                    topInset: 0
                    leftInset: 0
                    rightInset: 0
                    bottomInset: 0
                    padding: 0
                    background: Rectangle {
                        color: "white"
                        radius: 10
                    }
                    contentItem: Item {
                        id: face
                        clip: true

                        ColumnLayout {
                            anchors.centerIn: parent
                            spacing: 4

                            VColorizedIcon {
                                id: buttonIcon
                                Layout.alignment: Qt.AlignHCenter
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                                color: "black"
                                source: control.displayIcon
                                visible: control.displayIcon !== ""
                                onSourceChanged: if (control.animated) pulse.start()
                            }
                            Label {
                                objectName: "value"
                                property bool mayElide: true
                                Layout.alignment: Qt.AlignHCenter
                                color: "black"
                                visible: control.displayValue !== ""
                                text: control.displayValue.toUpperCase().substring(0, 5)
                                font.pointSize: buttonIcon.visible ? 8 : 10
                                font.bold: true
                                elide: Text.ElideRight
                                onTextChanged: if (control.animated) pulse.start()
                            }
                        }

                        SequentialAnimation {
                            id: pulse
                            alwaysRunToEnd: true
                            NumberAnimation { target: face; property: "scale"; from: 1; to: 1.37; duration: 125 }
                            NumberAnimation { target: face; property: "scale"; from: 1.37; to: 1; duration: 125 }
                        }
                    }
                }
            }
        }
    }

    function affixed() {
        const part = function(v) { return v === null || v === undefined ? "" : String(v) }
        return part(control.preffix) + control.displayValue + part(control.suffix)
    }
}
