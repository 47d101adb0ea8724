import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "qrc:/Components"
import "../Common"
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo

Page {
    id: page

    property alias listView: listView
    property alias saveButton: saveButton
    property alias loadButton: loadButton
    property var tableModel

    title: qsTr("Параметры Selvo")

    ColumnLayout {
        anchors.fill: parent

        ListView {
            id: listView

            // The rows fill the view, so that the comments take the room there is; only a view
            // too narrow for the fixed columns and a short comment scrolls sideways.
            readonly property real rowWidth: Math.max(width, 60 + 200 + 4 * 120 + 120 + 7 * 20 + 20 + 160)

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.bottomMargin: 0
            clip: true
            spacing: 5
            // Rows stay built however far the list scrolls: an entry a row refuses lives in
            // that row, and a save held back for it must find it and show it again.
            cacheBuffer: 100000
            contentWidth: rowWidth
            flickableDirection: Flickable.AutoFlickDirection
            // Room for the horizontal scroll bar under the last row.
            bottomMargin: 16
            model: page.tableModel
            headerPositioning: ListView.OverlayHeader
            ScrollBar.vertical: ScrollBar { visible: listView.contentHeight > listView.height }
            ScrollBar.horizontal: ScrollBar {
                objectName: "horizontalBar"
                active: true
                visible: listView.contentWidth > listView.width
            }

            header: Rectangle {
                z: 3
                width: listView.rowWidth
                height: 52
                color: page.Universal.background

                RowLayout {
                    width: parent.width
                    spacing: 20
                    HeadLabel { Layout.preferredWidth: 60; text: qsTr("Вход") }
                    HeadLabel { Layout.preferredWidth: 200; text: qsTr("Тип") }
                    ColumnLayout {
                        Layout.preferredWidth: 260
                        spacing: 0
                        HeadLabel { Layout.preferredWidth: 240; Layout.preferredHeight: 20; text: qsTr("Входной интервал") }
                        RowLayout {
                            spacing: 20
                            HeadLabel { Layout.preferredWidth: 120; Layout.preferredHeight: 20; text: qsTr("Мин") }
                            HeadLabel { Layout.preferredWidth: 120; Layout.preferredHeight: 20; text: qsTr("Макс") }
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 260
                        spacing: 0
                        HeadLabel { Layout.preferredWidth: 240; Layout.preferredHeight: 20; text: qsTr("Выходной интервал") }
                        RowLayout {
                            spacing: 20
                            HeadLabel { Layout.preferredWidth: 120; Layout.preferredHeight: 20; text: qsTr("Мин") }
                            HeadLabel { Layout.preferredWidth: 120; Layout.preferredHeight: 20; text: qsTr("Макс") }
                        }
                    }
                    HeadLabel { Layout.preferredWidth: 120; text: qsTr("Фильтр") }
                    HeadLabel { Layout.fillWidth: true; text: qsTr("Комментарий") }
                }
            }

            delegate: RowLayout {
                id: row
                required property var model
                required property int index
                readonly property int uin: Math.round(Number(model.Uin))
                readonly property var rules: page.uiHelper(uin, model.SubType)

                width: listView.rowWidth
                spacing: 20

                // Every cell at the top: a field's refusal reason makes the row taller below it.
                Label {
                    Layout.preferredWidth: 60
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.model.Pubname
                }

                Item {
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    ComboBoxEx {
                        id: inType
                        objectName: "subType"
                        anchors.fill: parent
                        visible: row.uin === 3
                        textRole: "name"
                        model: ListModel {
                            ListElement { name: "Сопротивление" }
                            ListElement { name: "NTC10K3950" }
                        }
                        currentIndex: row.model.SubType
                        onActivated: function(index) { row.model.SubType = index }
                    }
                    Label {
                        objectName: "typeName"
                        anchors { fill: parent; leftMargin: 12 }
                        verticalAlignment: Text.AlignVCenter
                        visible: !inType.visible
                        text: JSL_Selvo.typeName(JSL_Selvo.detailTypeNames, row.uin)
                    }
                }

                LimitField { role: "X0"; inputBound: true; rowItem: row; enabled: row.rules.X0.enabled }
                LimitField { role: "X1"; inputBound: true; rowItem: row; enabled: row.rules.X1.enabled }
                LimitField { role: "Y0"; rowItem: row; enabled: row.rules.Y0.enabled }
                LimitField { role: "Y1"; rowItem: row; enabled: row.rules.Y1.enabled }

                NumberField {
                    objectName: "filter"
                    // In an expression qsTr looks under "SelvoXConfigDetailForm", not under the catalogue's "SelvoXConfigDetailForm.ui".
                    entryName: row.model.Pubname + " — " + qsTranslate("SelvoXConfigDetailForm.ui", "Фильтр")
                    Layout.preferredWidth: 120
                    enabled: row.rules.kfVisible
                    text: row.rules.kfVisible ? String(row.model.KF) : ""
                    from: 0
                    to: 1000
                    decimals: 0
                    onEntered: function (value) {
                        row.model.KF = value
                        text = String(row.model.KF)
                    }
                }

                TextField {
                    objectName: "comment"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Layout.rightMargin: 20
                    selectByMouse: true
                    text: row.model.Comment
                    onEditingFinished: row.model.Comment = text
                }
            }
        }

        RowLayout {
            Layout.preferredHeight: 32
            Layout.bottomMargin: 10
            spacing: 10
            Item { Layout.fillWidth: true }
            Button { id: saveButton; text: "Сохранить в файл" }
            Button { id: loadButton; text: "Прочитать из файла"; Layout.rightMargin: 36 }
        }
    }
}
