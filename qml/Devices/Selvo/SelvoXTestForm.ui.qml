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
    property alias linkStatus: linkStatus

    readonly property int inputWidth: 235
    readonly property int valueWidth: 120
    // The longest status on one line: a status that wrapped would make its row taller than
    // the rest, while at 800x600 the column stands out of sight.
    readonly property int statusWidth: Math.max(200, Math.ceil(Math.max(statusAbove.implicitWidth, statusBelow.implicitWidth)))

    title: qsTr("Тест Selvo")
    footer: LinkStatus { id: linkStatus; objectName: "linkStatus" }

    // The longest statuses, measured as the rows' labels draw them: every fault, with either
    // threshold.
    Label {
        id: statusAbove
        visible: false
        text: JSL_Selvo.statusText(0x31)
    }
    Label {
        id: statusBelow
        visible: false
        text: JSL_Selvo.statusText(0x91)
    }

    ColumnLayout {
        anchors.fill: parent

        ListView {
            id: listView

            // The rows fill the view; one too narrow for the fixed columns and a status of a
            // few words scrolls sideways, as the parameter page does.
            readonly property real rowWidth: Math.max(width, page.inputWidth + 2 * page.valueWidth + 100 + 100
                                                             + 5 * 20 + page.statusWidth)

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
            headerPositioning: ListView.OverlayHeader
            // A table: its rows are of one height.
            property bool evenRows: true
            ScrollBar.vertical: ScrollBar { visible: listView.contentHeight > listView.height }
            ScrollBar.horizontal: ScrollBar {
                objectName: "horizontalBar"
                active: true
                visible: listView.contentWidth > listView.width
            }

            header: Rectangle {
                z: 3
                width: listView.rowWidth
                // Two lines: the value headings wrap in their narrow columns.
                height: 52
                color: page.Universal.background

                RowLayout {
                    width: parent.width
                    spacing: 20
                    HeadLabel { Layout.preferredWidth: page.inputWidth; text: qsTr("Вход") }
                    HeadLabel { Layout.preferredWidth: page.valueWidth; Layout.preferredHeight: 44; wrapMode: Text.WordWrap; text: qsTr("Измеренное значение") }
                    HeadLabel { Layout.preferredWidth: page.valueWidth; Layout.preferredHeight: 44; wrapMode: Text.WordWrap; text: qsTr("Расчитанное значение") }
                    Item { Layout.preferredWidth: 100 }
                    HeadLabel { Layout.preferredWidth: 100; text: qsTr("Фильтр") }
                    HeadLabel { Layout.fillWidth: true; text: qsTr("Статус") }
                }
            }

            delegate: RowLayout {
                id: row
                required property var model
                readonly property int uin: Math.round(Number(model.Uin))
                readonly property bool counts: uin === 5 || uin === 8

                width: listView.rowWidth
                spacing: 20

                // Every cell at the top: a filter's refusal reason makes the row taller below it.
                Label {
                    objectName: "input"
                    Layout.preferredWidth: page.inputWidth
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.model.Pubname + " (" + JSL_Selvo.typeName(JSL_Selvo.testTypeNames, row.uin) + ")"
                }
                Label {
                    objectName: "measured"
                    Layout.preferredWidth: page.valueWidth
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.counts ? String(row.model.Counter) : String(JSL_Selvo.round4(row.model.Fvalue))
                }
                Label {
                    objectName: "scaled"
                    Layout.preferredWidth: page.valueWidth
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.uin >= 4 ? "" : String(JSL_Selvo.round4(row.model.ScaleValue))
                }
                Item {
                    Layout.preferredWidth: 100
                    visible: !row.counts
                }
                Button {
                    objectName: "counterReset"
                    Layout.preferredWidth: 100
                    Layout.alignment: Qt.AlignTop
                    visible: row.counts
                    text: "Сбросить"
                    onClicked: page.resetCounter(row.model.Pubname)
                }
                NumberField {
                    objectName: "filter"
                    // In an expression qsTr looks under "SelvoXTestForm", not under the catalogue's "SelvoXTestForm.ui".
                    entryName: row.model.Pubname + " — " + qsTranslate("SelvoXTestForm.ui", "Фильтр")
                    Layout.preferredWidth: 100
                    text: String(row.model.KF)
                    from: 0
                    to: 1000
                    decimals: 0
                    onEntered: function (value) {
                        row.model.KF = value
                        text = String(row.model.KF)
                    }
                }
                Label {
                    objectName: "status"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: JSL_Selvo.statusText(row.model.St)
                }
            }
        }

        RowLayout {
            Layout.preferredHeight: 32
            Layout.bottomMargin: 10
            spacing: 10
            Button {
                id: saveButton
                Layout.alignment: Qt.AlignBottom
                Layout.leftMargin: 18
                text: "Сохранить в устройство"
            }
            Item { Layout.fillWidth: true }
        }
    }
}
