import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvix
import Brantel
import "../Components"
import "../DUI"
import "../DUI/dui.js" as Dui

// Edits one schedule entry on the element's own panel; the gear chooses which settings it applies.
Page {
    id: page

    required property var schedulerItem
    property bool overlayEnabled: false

    objectName: "DUISchedulerItemEdit"

    function checkerProperties() {
        const item = page.schedulerItem
        if (!item)
            return {}
        const map = item.settingRecords().map(function(record) {
            return { "caption": record.properties.caption, "value": record.properties.activeMask }
        })
        return {
            "multi": true,
            "caption": qsTr("Типы настроек"),
            "format": "map",
            "map": map,
            "popup": true,
            "readOnly": false,
            "visible": false,
            // Without a mask variable the choice stays here until the page closes.
            "variable": item.hasActive ? item.props.active : item.active
        }
    }

    // Turns each setting on or off as the chosen mask says.
    function applyChoice() {
        const mask = settingsChecker.variable
        if (mask === null || mask === undefined)
            return
        const item = page.schedulerItem
        if (!item)
            return
        const column = item.editor.contentItem
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            const field = child instanceof Loader ? child.item : child
            if (!(field instanceof DUIField))
                continue
            const bit = field.props.activeMask
            if (bit === undefined || bit === null)
                continue
            const reset = item.hasActive ? item.resetValueOf(field) : 0
            if ((Number(mask) & Number(bit)) !== 0) {
                // A setting just switched on starts from its default, not from "off".
                if (field.variable == reset)
                    field.setValue()
            } else if (!item.hasActive) {
                field.writeValue(0)
            } else {
                field.setValue(reset)
            }
        }
    }

    Component.onCompleted: holder.take(page.schedulerItem.editor, page.schedulerItem)
    Component.onDestruction: holder.giveBack()
    StackView.onActivated: {
        page.overlayEnabled = false
        app.menu.setChecked("navigation")
    }
    StackView.onDeactivated: {
        if (page.overlayEnabled) {
            page.x = 0
            page.y = 0
        }
    }
    StackView.onRemoved: {
        holder.giveBack()
        if (page.schedulerItem)
            page.schedulerItem.beforeEditorClose(settingsChecker.variable)
    }
    StackView.visible: true

    background: null

    header: VHeader {
        id: headerDelegate

        title.text: qsTr("Редактирование")
        subTitle.text: qsTr("Элемент расписания")
        rightButton.enabled: true
        rightButton.icon.source: "qrc:/vcontrol/resources/SVG/icon__gear_shape.svg"
        rightButton.icon.color: "white"

        Connections {
            target: headerDelegate.rightButton
            function onClicked() {
                app.stack.pushOverlay("qrc:/vcontrol/Pages/DUIFieldEdit.qml", { field: settingsChecker })
            }
        }

        DUIField {
            id: settingsChecker
            objectName: "settingsChecker"

            device: page.schedulerItem ? page.schedulerItem.device : null
            cloudGroup: page.schedulerItem ? page.schedulerItem.cloudGroup : null
            type: "control"
            subtype: "field"
            permissions: Dui.fullPermissions()
            properties: page.checkerProperties()
            onVariableChanged: page.applyChoice()
        }
    }

    // The panel is taller than a small window: it scrolls, by the wheel or a drag, and keeps
    // its order. A tumbler takes the drags that start on it.
    contentItem: Flickable {
        id: scroll
        objectName: "editorScroll"

        clip: true
        contentWidth: width
        contentHeight: Math.max(height, holder.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: scroll.contentHeight > scroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        VEditorHolder {
            id: holder
            width: scroll.width
            height: scroll.contentHeight
        }
    }
}
