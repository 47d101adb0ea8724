import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "../Components"
import "dui.js" as Dui

// One slot of the device's weekly schedule: a swipeable card, the panel its editor page
// shows, and the operations that change the slot as a whole.
DUIItem {
    id: control

    property var days: null
    property var hh: null
    property var mm: null
    property var status: null
    property var active: null
    property var variables: null
    property ListModel controls: ListModel { }
    property ListModel editorControls: ListModel { }
    property alias editor: panel
    // Seam: a function returning the Date that new entries and unmoved tumblers take.
    property var clock: null

    readonly property bool isSchedulerItem: true
    readonly property bool hasActive: control.props.active !== undefined && control.props.active !== null
    readonly property string timeText: control.pad(control.hh) + ":" + control.pad(control.mm)
    readonly property string weekdaysText: control.weekdays(control.days)

    signal swipeCompleted(var schedulerItem)

    function now() {
        const date = typeof control.clock === "function" ? control.clock() : null
        return date instanceof Date ? date : new Date()
    }

    function pad(value) {
        if (value === null || value === undefined)
            return "--"
        const text = String(value)
        return text.length < 2 ? "0" + text : text
    }

    function weekdays(value) {
        if (value === null || value === undefined)
            return ""
        const mask = Number(value)
        if (mask === 127)
            return qsTr("Каждый день")
        if (mask === 0)
            return qsTr("Без повтора")
        const names = [qsTr("Пн"), qsTr("Вт"), qsTr("Ср"), qsTr("Чт"), qsTr("Пт"), qsTr("Сб"), qsTr("Вс")]
        const runs = []
        let run = []
        for (let day = 0; day < 7; ++day) {
            if (mask & (1 << day)) {
                run.push(names[day])
            } else if (run.length > 0) {
                runs.push(run)
                run = []
            }
        }
        if (run.length > 0)
            runs.push(run)
        return runs.map(function(r) { return r.length > 1 ? r[0] + "-" + r[r.length - 1] : r[0] }).join(", ")
    }

    function keyOf(name) {
        const key = control.props[name]
        return typeof key === "string" ? key : ""
    }

    function variableOf(name) {
        return name !== "" && control.device ? control.device.hmiVariable(name) : null
    }

    // Gives the slot's variables their values, each [name, value], and sends the slot; true
    // when it was written. When one of them cannot hold its value none is written, and the
    // user is told why: sent, the variable would carry its old value, and half a slot is no
    // entry the device can keep.
    function writeSlot(values) {
        for (const pair of values) {
            const target = control.variableOf(pair[0])
            const why = target ? target.refusalOf(pair[1]) : ""
            if (why !== "") {
                console.warn("schedule slot not written:", pair[0], why)
                app.toast.show(qsTr("Не удалось записать значение в устройство: %1").arg(why))
                return false
            }
        }
        for (const pair of values) {
            const target = control.variableOf(pair[0])
            if (target)
                target.value = pair[1]
        }
        control.send()
        return true
    }

    function resetValueOf(record) {
        const value = record.properties.resetValue
        const number = Number(value)
        return value === undefined || value === null || value === "" || isNaN(number) ? 0 : number
    }

    // The settings as the description lists them; an item without any has none.
    function settingRecords() {
        const list = control.variables instanceof Array ? control.variables : []
        return list.filter(function(r) { return r !== null && typeof r === "object" && r.properties !== null
                                                && typeof r.properties === "object" })
    }

    // Only the slot's own variables go to the device: a write of the whole data source would
    // also send values no page has read.
    function send() {
        if (!control.device || !control.device.dataSource)
            return
        const keys = [control.keyOf("status"), control.keyOf("days"), control.keyOf("hh"), control.keyOf("mm")]
        if (control.hasActive)
            keys.push(control.keyOf("active"))
        for (const record of control.settingRecords())
            keys.push(typeof record.properties.variable === "string" ? record.properties.variable : "")
        const names = []
        for (const key of keys) {
            if (names.indexOf(key) === -1 && control.variableOf(key) !== null)
                names.push(key)
        }
        // A failure names the slot as its editor does, with the time it was to hold.
        if (names.length > 0)
            control.device.sendHmiVariables(names, "Элемент расписания " + control.timeText)
    }

    // Makes the slot a new entry; false when it could not be written.
    function resetValues() {
        panel.tumblerAnimation = false
        const time = control.now()
        const values = [[control.keyOf("status"), 3], [control.keyOf("days"), 127],
                        [control.keyOf("hh"), time.getHours()], [control.keyOf("mm"), time.getMinutes()]]
        if (control.hasActive)
            values.push([control.keyOf("active"), 0])
        for (const record of control.settingRecords()) {
            if (typeof record.properties.variable === "string")
                values.push([record.properties.variable, control.resetValueOf(record)])
        }
        const written = control.writeSlot(values)
        if (written && !control.hasActive)
            control.active = 0
        panel.tumblerAnimation = true
        return written
    }

    function remove() {
        control.writeSlot([[control.keyOf("status"), 0]])
    }

    function beforeEditorClose(newActive) {
        if (!control.hasActive)
            control.active = newActive === undefined ? null : newActive
        if ((Number(control.active) || 0) !== 0) {
            const time = control.now()
            control.writeSlot([[control.keyOf("hh"), panel.selectedHH === null ? time.getHours() : panel.selectedHH],
                               [control.keyOf("mm"), panel.selectedMM === null ? time.getMinutes() : panel.selectedMM]])
        } else {
            control.remove()
        }
    }

    function openEditor() {
        card.swipe.close()
        panel.tumblerAnimation = true
        app.stack.push("qrc:/vcontrol/Pages/DUISchedulerItemEdit.qml", { schedulerItem: control })
    }

    function openRemoval() {
        card.swipe.close()
        app.stack.push("qrc:/vcontrol/Pages/DUISchedulerItemRemove.qml", { schedulerItem: control })
    }

    // A record as the delegate chooser's model takes it: the same roles, whatever the description holds.
    function modelRecord(record, properties) {
        return {
            type: typeof record.type === "string" ? record.type : "",
            subtype: typeof record.subtype === "string" ? record.subtype : "",
            device: record.device,
            cloudGroup: record.cloudGroup,
            permissions: record.permissions,
            properties: properties
        }
    }

    function buildSettings() {
        control.controls.clear()
        control.editorControls.clear()
        const list = control.variables instanceof Array ? control.variables : []
        for (let i = 0; i < list.length; ++i) {
            const record = list[i]
            if (record === null || typeof record !== "object" || record instanceof Array)
                continue
            record.device = control.device
            record.cloudGroup = control.cloudGroup
            if (record.permissions === undefined || record.permissions === "any")
                record.permissions = Dui.fullPermissions()
            else if (record.permissions === null || typeof record.permissions !== "object")
                record.permissions = {}
            if (record.properties === null || typeof record.properties !== "object" || record.properties instanceof Array)
                record.properties = {}
            if (record.properties.activeMask === undefined || record.properties.activeMask === null) {
                record.properties.activeMask = 1 << i
                // The mask of an item without its own variable is read once, from the settings;
                // a setting whose variable is missing stays off.
                if (!control.hasActive) {
                    if (control.active === null || control.active === undefined)
                        control.active = 0
                    const name = typeof record.properties.variable === "string" ? record.properties.variable : ""
                    const target = control.variableOf(name)
                    if (target && target.value !== null && target.value !== undefined && Number(target.value) !== 0)
                        control.active = Number(control.active) | record.properties.activeMask
                }
            }
            control.editorControls.append(control.modelRecord(record, Object.assign({}, record.properties)))
            control.controls.append(control.modelRecord(record, Object.assign({}, record.properties,
                                                                              { separatorLine: false, readOnly: true })))
        }
    }

    separatorLine: false
    visible: control.status !== null && control.status !== undefined && (Number(control.status) & 1) !== 0

    onVariablesChanged: control.buildSettings()
    onApplied: {
        if (!(control.variables instanceof Array))
            control.variables = []
    }

    contentDUIItem: SwipeDelegate {
        id: card
        objectName: "card"

        topInset: 0
        leftInset: 0
        rightInset: 0
        bottomInset: 0
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8

        onClicked: control.openEditor()
        swipe.onCompleted: control.swipeCompleted(card.swipe)

        background: Rectangle {
            color: "white"
            opacity: 0.1
            radius: 10
        }

        contentItem: ColumnLayout {
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.rightMargin: -16
                spacing: 0

                VColorizedIcon {
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    source: "qrc:/vcontrol/resources/SVG/icon__alarm_shape.svg"
                    color: "white"
                }
                Label {
                    objectName: "time"
                    Layout.leftMargin: 32
                    Layout.alignment: Qt.AlignVCenter
                    Layout.fillWidth: true
                    color: "white"
                    font.pointSize: 30
                    font.bold: true
                    text: control.timeText
                }
                DUICheck {
                    objectName: "activity"
                    Layout.alignment: Qt.AlignVCenter
                    device: control.device
                    cloudGroup: control.cloudGroup
                    type: "control"
                    subtype: "check"
                    permissions: Dui.fullPermissions()
                    properties: ({ "bit": 1, "variable": control.keyOf("status") })
                    separatorLine: false
                }
                VButtonDots {
                    objectName: "dots"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.fillHeight: true
                    topPadding: 8
                    position: card.swipe.position
                    visible: card.swipe.enabled
                    onClicked: {
                        if (!card.swipe.enabled)
                            return
                        if (card.swipe.complete)
                            card.swipe.close()
                        else
                            card.swipe.open(SwipeDelegate.Right)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                Label {
                    objectName: "settingsCount"
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "#929292"
                    font.pointSize: 12
                    text: {
                        let count = 0
                        for (let i = 0; i < settingsColumn.visibleChildren.length; ++i)
                            count += settingsColumn.visibleChildren[i] !== settingsChooser ? 1 : 0
                        return count
                    }
                }
                Label {
                    objectName: "weekdays"
                    property bool mayElide: true
                    Layout.leftMargin: 32
                    Layout.fillWidth: true
                    Layout.preferredHeight: 20
                    verticalAlignment: Text.AlignVCenter
                    font.pointSize: 16
                    color: "#929292"
                    elide: Text.ElideRight
                    text: control.weekdaysText
                }
            }

            VHeaderLine {
                Layout.topMargin: 12
                Layout.fillWidth: true
            }

            ColumnLayout {
                id: settingsColumn
                objectName: "settings"
                Layout.fillWidth: true
                spacing: 0

                DUIDelegateChooser {
                    id: settingsChooser
                    model: control.controls
                }
            }
        }

        swipe.right: Row {
            anchors.left: card.background.right
            anchors.leftMargin: 18
            spacing: 8

            VButtonWhite {
                objectName: "editButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 56
                padding: 0
                icon.source: "qrc:/vcontrol/resources/SVG/icon__edit_shape.svg"
                iconAlign: Qt.AlignCenter
                SwipeDelegate.onClicked: control.openEditor()
            }
            VButtonRed {
                objectName: "removeButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 56
                padding: 0
                icon.source: "qrc:/vcontrol/resources/SVG/icon__bin_shape.svg"
                iconAlign: Qt.AlignCenter
                SwipeDelegate.onClicked: control.openRemoval()
            }
            // The swipe uncovers the row's width: this keeps the red button off the edge.
            Item {
                width: 16
                height: 1
            }
        }
    }

    Control {
        id: panel
        objectName: "schedulerEditor"

        property bool tumblerAnimation: false
        property var selectedHH: null
        property var selectedMM: null

        visible: false
        topInset: 0
        leftInset: 0
        rightInset: 0
        bottomInset: 0
        topPadding: 0
        leftPadding: 16
        rightPadding: 16
        bottomPadding: 0
        background: null

        contentItem: ColumnLayout {
            spacing: 0

            Control {
                id: timeInput
                Layout.topMargin: 24
                Layout.fillWidth: true
                topInset: 0
                leftInset: 0
                rightInset: 0
                bottomInset: 0
                padding: 0

                contentItem: RowLayout {
                    spacing: 0

                    ColumnLayout {
                        id: hourColumn
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 0

                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            color: "white"
                            text: qsTr("час")
                        }
                        TimeTumbler {
                            id: hourTumbler
                            objectName: "hourTumbler"
                            model: 24
                            bound: control.hh
                            jumps: !panel.tumblerAnimation
                            onCurrentIndexChanged: panel.selectedHH = currentIndex
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 0

                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            color: "white"
                            text: qsTr("мин")
                        }
                        TimeTumbler {
                            objectName: "minuteTumbler"
                            model: 60
                            bound: control.mm
                            jumps: !panel.tumblerAnimation
                            onCurrentIndexChanged: panel.selectedMM = currentIndex
                        }
                    }
                }

                // They frame the middle row, the time that will be kept.
                VHeaderLine {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: (hourTumbler.y + hourTumbler.height / 5) / 2
                }
                VHeaderLine {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: (hourTumbler.y - hourTumbler.height / 5) / 2
                }
            }

            DUIField {
                objectName: "weekdaysField"
                Layout.topMargin: 24
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                font.pointSize: 16
                font.bold: false
                device: control.device
                cloudGroup: control.cloudGroup
                type: "control"
                subtype: "field"
                permissions: Dui.fullPermissions()
                properties: ({
                    "multi": true,
                    "caption": qsTr("Дни недели"),
                    "format": "map",
                    "popup": true,
                    "readOnly": false,
                    "variable": control.keyOf("days"),
                    "map": [
                        { "caption": qsTr("Без повтора"), "value": 0, "available": false },
                        { "caption": qsTr("Каждый день"), "value": 127, "available": false },
                        { "caption": qsTr("Пн"), "value": 1, "available": true },
                        { "caption": qsTr("Вт"), "value": 2, "available": true },
                        { "caption": qsTr("Ср"), "value": 4, "available": true },
                        { "caption": qsTr("Чт"), "value": 8, "available": true },
                        { "caption": qsTr("Пт"), "value": 16, "available": true },
                        { "caption": qsTr("Сб"), "value": 32, "available": true },
                        { "caption": qsTr("Вс"), "value": 64, "available": true }
                    ]
                })
            }

            DUICheck {
                objectName: "activitySwitch"
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                font.pointSize: 16
                font.bold: false
                device: control.device
                cloudGroup: control.cloudGroup
                type: "control"
                subtype: "check"
                permissions: Dui.fullPermissions()
                properties: ({ "caption": qsTr("Активность"), "variable": control.keyOf("status"), "bit": 1 })
            }

            DUIDelegateChooser {
                model: control.editorControls
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    // A tumbler of two-digit numbers that follows the slot's value.
    component TimeTumbler: Tumbler {
        id: tumbler

        property var bound: null
        property bool jumps: true

        Layout.fillWidth: true
        Layout.preferredHeight: 300
        visibleItemCount: 5
        currentIndex: tumbler.bound === null || tumbler.bound === undefined ? 0 : Number(tumbler.bound)
        onCurrentIndexChanged: {
            // Until the editor first shows, the tumbler jumps to the slot's time instead of turning to it.
            if (tumbler.bound !== null && tumbler.bound !== undefined && tumbler.jumps)
                tumbler.positionViewAtIndex(Number(tumbler.bound), Tumbler.Center)
        }

        delegate: Component {
            Label {
                required property int index
                readonly property real displacement: Math.abs(Tumbler.displacement)

                text: index < 10 ? "0" + index : String(index)
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pointSize: 40 - displacement * 6
                opacity: 1 - displacement / (tumbler.visibleItemCount / 2)
            }
        }
    }
}
