import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../Components"

// The value-map editor of a field: one box per available entry.
Control {
    id: editor

    required property var field
    property var editorValue: null

    function setValue(value) {
        const f = editor.field
        if (value === undefined)
            value = f.map.count > 0 ? f.map.objectAt(0).value : null
        if (f.variable === value)
            return false
        if (f.writeValue(value))
            return true
        // A selector bound to no device variable keeps its choice in the element.
        f.variable = value
        return true
    }

    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    padding: 0
    background: null

    Connections {
        target: editor.field
        function onBeforeEditorOpen() {
            editor.editorValue = editor.field.variable
        }
    }

    ButtonGroup {
        id: boxes
        exclusive: !editor.field.multi
    }

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            Layout.topMargin: 32
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true
            text: editor.field.caption === null || editor.field.caption === undefined ? "" : String(editor.field.caption)
            font.pointSize: 16
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
        }

        ScrollView {
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            ColumnLayout {
                x: 8
                width: parent.width - 16
                spacing: 0

                Repeater {
                    model: editor.field.map.count

                    VCheckBox {
                        id: box

                        required property int index
                        readonly property var entry: editor.field.map.objectAt(box.index)

                        objectName: "entry" + box.index
                        ButtonGroup.group: boxes
                        Layout.preferredHeight: 56
                        Layout.fillWidth: true
                        font.pointSize: 16
                        padding: 8
                        spacing: 16
                        indicator.width: 40
                        indicator.height: 40
                        indicatorPadding: 10
                        visible: box.entry !== null && box.entry.available
                        checked: editor.editorValue !== null && editor.editorValue !== undefined && box.entry !== null
                                 && (editor.field.multi ? (editor.editorValue & box.entry.value) !== 0
                                                        : editor.editorValue === box.entry.value)

                        contentItem: RowLayout {
                            Label {
                                property bool mayElide: true
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                text: box.entry && box.entry.caption !== null ? String(box.entry.caption) : ""
                                font.pointSize: 16
                                color: box.enabled && box.checked ? "white" : "#929292"
                                elide: Text.ElideRight
                                leftPadding: box.indicator.width + box.spacing
                            }
                            VColorizedIcon {
                                Layout.alignment: Qt.AlignVCenter
                                Layout.preferredWidth: 20
                                Layout.preferredHeight: 20
                                source: box.entry && box.entry.resource !== null ? String(box.entry.resource) : ""
                                visible: source.toString() !== ""
                            }
                        }

                        background: Rectangle {
                            color: "white"
                            opacity: box.checked ? 0.1 : 0
                            Behavior on opacity { NumberAnimation { duration: 150 } }
                        }

                        onToggled: {
                            if (editor.field.multi) {
                                editor.editorValue = editor.editorValue ^ box.entry.value
                            } else {
                                editor.editorValue = box.entry.value
                                newValueAccept.clicked()
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            spacing: 16

            VButtonRed {
                objectName: "cancel"
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                Layout.alignment: Qt.AlignCenter
                padding: 0
                icon.source: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"
                iconAlign: Qt.AlignCenter
                onClicked: app.stack.pop()
            }

            VButtonWhite {
                id: newValueAccept
                objectName: "newValueAccept"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.alignment: Qt.AlignCenter
                padding: 0
                centred: false
                text: qsTr("Установить")
                contentText.Layout.alignment: Qt.AlignLeft
                contentText.leftPadding: 24
                onClicked: {
                    editor.setValue(editor.editorValue)
                    app.stack.pop()
                }

                Label {
                    objectName: "counter"
                    visible: editor.field.multi
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    text: {
                        let count = 0
                        for (let i = 0; i < boxes.buttons.length; ++i)
                            count += boxes.buttons[i].visible && boxes.buttons[i].checked ? 1 : 0
                        return count
                    }
                    background: Rectangle {
                        radius: 10
                        color: "#0066FF"
                    }
                }
            }
        }
    }
}
