import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "Components"

Page {
    id: page

    property alias listView: listView
    property alias saveFileButton: saveFileButton
    property alias readFileButton: readFileButton
    property alias saveDeviceButton: saveDeviceButton
    property alias readDeviceButton: readDeviceButton

    ColumnLayout {
        anchors.fill: parent
        spacing: 5

        ListView {
            id: listView

            // The rows fill the view beside the vertical scroll bar, so that a long comment
            // wraps within what shows. Only a view too narrow for the name, the value and a
            // short comment scrolls sideways.
            readonly property real rowWidth: Math.max(width - verticalBar.width, 120 + 200 + 2 * 20 + 160)

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.bottomMargin: 0
            spacing: 5
            // Room for the horizontal scroll bar under the last row.
            bottomMargin: 16
            contentWidth: rowWidth
            flickableDirection: Flickable.AutoFlickDirection
            clip: true
            headerPositioning: ListView.OverlayHeader

            ScrollBar.vertical: ScrollBar {
                id: verticalBar
                objectName: "verticalBar"
                active: listView.contentHeight > listView.height
            }
            // Only where there is something to scroll sideways: a view that has just been
            // laid out would otherwise show the bar's handle across its width for a while.
            ScrollBar.horizontal: ScrollBar {
                objectName: "horizontalBar"
                active: true
                visible: listView.contentWidth > listView.width
            }

            header: Rectangle {
                z: 2
                width: listView.rowWidth
                height: 52
                color: page.Universal.background

                RowLayout {
                    anchors.fill: parent
                    spacing: 20

                    Label {
                        Layout.preferredWidth: 120
                        text: qsTr("Параметр")
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.preferredWidth: 200
                        text: qsTr("Значение")
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Комментарий")
                        font.bold: true
                        elide: Text.ElideRight
                    }
                }
            }

            delegate: Loader {
                id: row

                required property var model
                required property int index
                required property bool hasgroup

                width: listView.rowWidth
                sourceComponent: hasgroup ? groupRow : variableRow

                Component {
                    id: groupRow

                    GroupBox {
                        objectName: "groupRow"
                        height: 32
                        title: row.model.name
                        topPadding: 0
                        bottomPadding: 0
                        background: Rectangle {
                            y: parent.height - 1
                            width: parent.width
                            height: 1
                            color: page.palette.mid
                        }
                    }
                }

                Component {
                    id: variableRow

                    // Every cell at the top: an editor's refusal reason makes the row taller
                    // under the editor.
                    RowLayout {
                        objectName: "variableRow"
                        spacing: 20

                        Label {
                            Layout.preferredWidth: 120
                            Layout.preferredHeight: 32
                            Layout.alignment: Qt.AlignTop
                            verticalAlignment: Text.AlignVCenter
                            text: row.model.name
                            elide: Text.ElideRight
                        }
                        Loader {
                            id: editor
                            Layout.preferredWidth: 200
                            Layout.alignment: Qt.AlignTop
                            Layout.bottomMargin: editor.item && editor.item.reasonLine ? editor.item.reasonLine.room : 0
                            sourceComponent: row.model.type === 0 ? checkEditor
                                           : row.model.type === 2 ? decimalEditor : spinEditor
                        }
                        Label {
                            objectName: "comment"
                            Layout.fillWidth: true
                            Layout.minimumHeight: 32
                            Layout.alignment: Qt.AlignTop
                            verticalAlignment: Text.AlignVCenter
                            text: row.model.comment
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                Component {
                    id: checkEditor

                    CheckBox {
                        objectName: "checkEditor"
                        // Tab goes row by row, to rows the list has not built yet as well.
                        Keys.onTabPressed: function (event) { event.accepted = page.stepEditor(row.index, event) }
                        Keys.onBacktabPressed: function (event) { event.accepted = page.stepEditor(row.index, event) }
                        checked: row.model.val !== 0
                        onToggled: row.model.val = checked ? 1 : 0
                    }
                }

                Component {
                    id: spinEditor

                    NumberSpinBox {
                        objectName: "spinEditor"
                        // Tab goes row by row, to rows the list has not built yet as well.
                        Keys.onTabPressed: function (event) { event.accepted = page.stepEditor(row.index, event) }
                        Keys.onBacktabPressed: function (event) { event.accepted = page.stepEditor(row.index, event) }
                        entryName: row.model.name
                        width: 200
                        // A spin box counts in 32 bits; wider types keep to that range.
                        from: Math.max(row.model.min, -2147483648)
                        to: Math.min(row.model.max, 2147483647)
                        value: row.model.val
                        onValueModified: row.model.val = value
                        // A row scrolled far away is built anew: what it refused goes with the row.
                        onRefusedChanged: page.keepRefused(row.model, refused, refusedText, reason)
                        Component.onCompleted: {
                            if (row.model.typed !== "") {
                                contentItem.text = row.model.typed
                                commit()
                            }
                        }
                    }
                }

                Component {
                    id: decimalEditor

                    NumberField {
                        objectName: "decimalEditor"
                        // Tab goes row by row, to rows the list has not built yet as well.
                        Keys.onTabPressed: function (event) { event.accepted = page.stepEditor(row.index, event) }
                        Keys.onBacktabPressed: function (event) { event.accepted = page.stepEditor(row.index, event) }
                        entryName: row.model.name
                        width: 200
                        text: Number(row.model.val).toFixed(row.model.decimal)
                        from: row.model.min
                        to: row.model.max
                        decimals: row.model.decimal
                        onEntered: function (value) { row.model.val = value }
                        onRefusedChanged: page.keepRefused(row.model, refused, text, reason)
                        Component.onCompleted: {
                            if (row.model.typed !== "") {
                                text = row.model.typed
                                finish()
                            }
                        }
                    }
                }
            }
        }

        // The file buttons at the left, the device buttons at the right; in a window too
        // narrow for one row the device buttons go under the file buttons. The choice
        // rests on the buttons' own widths and the page's: a layout's sizes change while
        // layouts arrange, and a change of columns made then is not arranged again.
        GridLayout {
            // Each half has two gaps: between its buttons and beside its filler.
            readonly property real oneRowWidth: saveFileButton.implicitWidth + readFileButton.implicitWidth
                                                + saveDeviceButton.implicitWidth + readDeviceButton.implicitWidth
                                                + 2 * fileButtons.spacing + 2 * deviceButtons.spacing
                                                + columnSpacing
            readonly property bool oneRow: oneRowWidth <= page.width - Layout.leftMargin - Layout.rightMargin
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 5
            columns: oneRow ? 2 : 1
            columnSpacing: 5
            rowSpacing: 5

            RowLayout {
                id: fileButtons
                Layout.fillWidth: true
                spacing: 5

                Button {
                    id: saveFileButton
                    Layout.preferredHeight: 32
                    text: qsTr("Сохранить в файл")
                }
                Button {
                    id: readFileButton
                    Layout.preferredHeight: 32
                    text: qsTr("Прочитать из файла")
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            RowLayout {
                id: deviceButtons
                Layout.fillWidth: true
                spacing: 5

                Item {
                    Layout.fillWidth: true
                }

                Button {
                    id: saveDeviceButton
                    Layout.preferredHeight: 32
                    text: qsTr("Сохранить в устройство")
                }
                Button {
                    id: readDeviceButton
                    Layout.preferredHeight: 32
                    text: qsTr("Прочитать из устройства")
                }
            }
        }
    }
}
