import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "../Components"

// A caption with an icon that moves to another screen, runs a task or opens an address.
DUIItem {
    id: control

    property var screen: null
    property var url: null
    property var password: null
    property bool direct: false

    readonly property string linkCaption: control.props.caption === undefined || control.props.caption === null
                                      ? "" : String(control.props.caption)
    readonly property bool hasScreen: control.screen !== null && control.screen !== undefined
    readonly property string scheme: {
        if (control.url === null || control.url === undefined)
            return "unknown"
        const name = String(control.url).split(":")[0].toLowerCase()
        return name === "https" ? "http" : name
    }
    readonly property string iconSource: {
        const icons = {
            "http": "qrc:/vcontrol/resources/SVG/icon__new-tab_shape.svg",
            "tel": "qrc:/vcontrol/resources/SVG/icon__phone_shape.svg",
            "mailto": "qrc:/vcontrol/resources/SVG/icon__mail_shape.svg",
            "smsto": "qrc:/vcontrol/resources/SVG/icon__mail_shape.svg"
        }
        if (!control.hasScreen && Object.prototype.hasOwnProperty.call(icons, control.scheme))
            return icons[control.scheme]
        return "qrc:/vcontrol/resources/SVG/icon__arrow-r_shape.svg"
    }

    // A description may come from any device on the network: only these leave the program.
    readonly property var externalSchemes: ["http", "https", "mailto", "tel", "smsto"]

    function screenOf(page) {
        if (page.hmiScreenId !== null && page.hmiScreenId !== undefined)
            return page.hmiScreenId
        return control.device ? control.device.hmiInitialScreenId : undefined
    }

    function openExternally(address) {
        const text = String(address).trim()
        const match = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(text)
        if (!match || control.externalSchemes.indexOf(match[1].toLowerCase()) === -1) {
            console.warn("DUILink: address refused: " + text)
            return
        }
        Qt.openUrlExternally(text)
    }

    function runCommand(command) {
        if (command === "DeviceJournal" || command === "DeviceHistory") {
            try {
                app.stack.popToPageType(Navigation)
                app.stack.push("qrc:/vcontrol/Pages/" + command + ".qml", { device: control.device })
            } catch (e) {
                // The host has no navigation page to return to.
                console.warn("DUILink: " + command + " unavailable: " + e)
            }
        } else if (command.indexOf("DUITask?run=") === 0) {
            console.log("DUITaskManager run:", DUITaskManager.run(command.substring(12)))
        }
    }

    function redirect() {
        const current = app.stack.currentItem
        if (current && current.isPasswordPage === true)
            app.stack.pop(StackView.Immediate)
        if (control.hasScreen) {
            if (control.direct) {
                const target = app.stack.find(function(page) {
                    if (!page || page.isDuiPage !== true)
                        return false
                    const id = control.screenOf(page)
                    return id !== null && id !== undefined && String(id) === String(control.screen)
                })
                if (target) {
                    app.stack.pop(target, StackView.PopTransition)
                    return
                }
            }
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml",
                           { group: control.cloudGroup, device: control.device, hmiScreenId: control.screen })
            return
        }
        if (control.url === null || control.url === undefined)
            return
        const address = String(control.url)
        if (address.indexOf("vcontrol://") === 0)
            control.runCommand(address.substring(11))
        else
            control.openExternally(address)
    }

    opacity: control.enabled ? 1 : 0.4

    contentDUIItem: RowLayout {
        spacing: 4

        Label {
            objectName: "caption"
            Layout.fillWidth: control.props.compact !== 2
            visible: text !== ""
            color: control.color
            text: control.linkCaption
            font: control.font
            wrapMode: Text.Wrap
        }

        VColorizedIcon {
            objectName: "icon"
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            width: 16
            height: 16
            color: control.color
            source: control.iconSource
            visible: control.iconSource !== ""
        }
    }

    MouseArea {
        objectName: "clickArea"
        anchors.fill: parent
        onClicked: {
            if (control.password !== null && control.password !== undefined)
                app.stack.push("qrc:/vcontrol/Pages/DUIPasswordProtect.qml", { link: control })
            else
                control.redirect()
        }
    }
}
