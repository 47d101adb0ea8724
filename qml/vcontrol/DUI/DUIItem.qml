import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvix
import Brantel
import "../Components"
import "dui.js" as Dui

// The base of every element: rights, the description's properties as bindings, the separator.
Control {
    id: control

    required property var cloudGroup
    required property var device
    required property string type
    required property string subtype
    required property var properties
    required property var permissions
    property bool separatorLine: true
    property color color: "white"
    property var group: null
    property alias contentDUIItem: inner.contentItem
    readonly property var props: control.properties !== null && typeof control.properties === "object"
                                 ? control.properties : ({})

    readonly property string editorName: control.properties && typeof control.properties.editorName === "string"
                                         ? control.properties.editorName : ""
    readonly property var rightEntry: {
        const name = control.cloudRightsTranslate(control.cloudGroup ? control.cloudGroup.rights : undefined)
        const record = control.permissions === "any" ? Dui.fullPermissions() : control.permissions
        if (name === undefined || record === null || typeof record !== "object")
            return null
        const entry = record[name]
        return entry !== null && typeof entry === "object" ? entry : null
    }
    readonly property bool viewRight: control.rightEntry !== null && control.rightEntry.view === true
    readonly property bool editRight: control.rightEntry !== null && control.rightEntry.edit === true

    // Emitted once the description's properties are in place; elements finish their set-up here.
    signal applied()

    // The screen page the element shows on, or null while it is on none.
    function findPage() {
        for (let item = control.parent; item; item = item.parent) {
            if (item.isDuiPage === true)
                return item
        }
        return null
    }

    function cloudRightsTranslate(cloudRights) {
        if (cloudRights === CloudMember.Exile)
            return "uid_Exile"
        if (cloudRights === CloudMember.User)
            return "uid_User"
        if (cloudRights === CloudMember.AdvancedUser)
            return "uid_AdvancedUser"
        if (cloudRights === CloudMember.Admin || cloudRights === CloudMember.Owner)
            return "uid_Admin"
        return undefined
    }

    // Keys that would reach the element's internals rather than a setting.
    readonly property var internalKeys: [
        "parent", "data", "children", "resources", "contentItem", "background", "anchors", "states",
        "transitions", "layer", "contentDUIItem", "device", "cloudGroup", "type", "subtype",
        "properties", "permissions", "objectName", "rightEntry", "viewRight", "editRight",
        "internalKeys", "editorName", "props", "constructorMode", "isDuiGroup", "isDuiPage", "map", "editor"
    ]

    function bindTo(key, source) {
        if (key === "visible")
            control.visible = Qt.binding(function() { return control.viewRight ? !!source() : false })
        else if (key === "readOnly")
            control.readOnly = Qt.binding(function() { return control.editRight ? source() : true })
        else
            control[key] = Qt.binding(source)
    }

    function assign(key, value) {
        try {
            control[key] = value
        } catch (e) {
            // A value the property cannot take leaves its default.
        }
    }

    function applyProperty(key, value) {
        if (typeof value === "string" && control.device) {
            const variable = control.device.hmiVariable(value)
            if (variable) {
                control.bindTo(key, function() { return variable.value })
                return
            }
            const trigger = control.device.hmiTrigger(value)
            if (trigger) {
                control.bindTo(key, function() { return trigger.result })
                return
            }
            const resources = control.device.hmiResource
            const resource = resources ? resources[value] : undefined
            if (resource && typeof resource.data === "string") {
                control.assign(key, resource.data)
                return
            }
        }
        if (key === "visible" || key === "readOnly")
            control.bindTo(key, function() { return value })
        else
            control.assign(key, value)
    }

    function applyProperties() {
        if (control.permissions === "any")
            control.permissions = Dui.fullPermissions()
        const props = control.properties !== null && typeof control.properties === "object" ? control.properties : {}
        for (const key of Object.keys(props)) {
            if (control.internalKeys.indexOf(key) !== -1 || !(key in control) || typeof control[key] === "function")
                continue
            try {
                control.applyProperty(key, props[key])
            } catch (e) {
                // A hostile description must not stop the screen.
            }
        }
        if (!("readOnly" in control))
            control.enabled = Qt.binding(function() { return control.rightEntry !== null && !!control.rightEntry.edit })
        if (control.constructorMode) {
            control.enabled = true
            control.visible = true
            if ("readOnly" in control)
                control.readOnly = false
        }
        const url = props.url
        if (control.type === "control" && control.subtype === "link"
                && (url === "vcontrol://DeviceJournal" || url === "vcontrol://DeviceHistory"))
            control.visible = Qt.binding(function() {
                return Dui.inAlarmList(typeof app === "undefined" ? null : app.cloud, control.device)
            })
    }

    readonly property bool constructorMode: typeof app !== "undefined" && app.isConstructor === true

    font.pointSize: 12
    hoverEnabled: control.constructorMode
    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    padding: 0
    topPadding: 0
    leftPadding: 0
    rightPadding: 0
    bottomPadding: 0

    Component.onCompleted: {
        control.applyProperties()
        control.applied()
    }

    contentItem: ColumnLayout {
        spacing: 4

        Control {
            id: inner
            Layout.fillWidth: true
            topInset: 0
            leftInset: 0
            rightInset: 0
            bottomInset: 0
            padding: 0
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 12
            visible: control.separatorLine

            VHeaderLine {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // The constructor's selection frame.
    Rectangle {
        id: editorFrame
        anchors.fill: parent
        anchors.margins: -2
        z: control.subtype === "group" ? -1 : 1
        visible: control.hoverEnabled
        color: "transparent"
        border.width: 1
        border.color: "red"
        opacity: 0.25
        states: [
            State {
                name: "selected"
                when: control.hoverEnabled && typeof app !== "undefined" && app.selectedItems
                      && app.selectedItems.indexOf(control.editorName) !== -1
                PropertyChanges { target: editorFrame; opacity: 1; border.width: 2; border.color: "red" }
            },
            State {
                name: "hovered"
                when: control.hovered
                PropertyChanges { target: editorFrame; opacity: 0.75; border.width: 1 }
            }
        ]
        transitions: Transition {
            reversible: true
            NumberAnimation { property: "opacity"; duration: 100 }
            ColorAnimation { duration: 100 }
        }

        MouseArea {
            anchors.fill: parent
            enabled: control.constructorMode
            onClicked: function(mouse) { app.selectItem(control.editorName, mouse.modifiers) }
            onDoubleClicked: function(mouse) {
                if (mouse.modifiers !== Qt.NoModifier)
                    app.selectItem(control.editorName, mouse.modifiers | Qt.AltModifier)
                else
                    app.propertyItem(control.editorName)
            }
        }
    }
}
