import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "qrc:/Components"
import "../Common"
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

Page {
    id: page

    property alias listView: listView
    property alias saveButton: saveButton
    property alias linkStatus: linkStatus
    property var tableModel

    // Narrower than 200 each, so that the status column fits in 1024 pixels; the input
    // column as wide as its longest caption. A narrower window scrolls the table sideways.
    readonly property int inputWidth: Math.max(200, Math.ceil(inputMeasure.implicitWidth))
    readonly property int valueWidth: 130
    // The longest status on one line: a status that wrapped would make its row taller than
    // the rest, while a narrow window keeps the column out of sight.
    readonly property int statusWidth: Math.max(200, Math.ceil(Math.max(statusAbove.implicitWidth, statusBelow.implicitWidth)))
    readonly property int rowWidth: inputWidth + 2 * valueWidth + 100 + 100 + statusWidth + 5 * 20
    readonly property var typeNames: ["", "Напряжение 0-10 V", "Ток", "Сопротивление",
                                      "Дискретный", "Счетчик", "Частота", "", "", ""]

    title: qsTr("Тестирование входов Selmo")
    footer: LinkStatus { id: linkStatus; objectName: "linkStatus" }

    // The longest input caption, measured as the rows' labels draw it.
    Label {
        id: inputMeasure
        visible: false
        text: "Uin_8 (Напряжение 0-10 V)"
    }

    // The longest statuses, measured as the rows' labels draw them: every fault, with either
    // threshold.
    Label {
        id: statusAbove
        visible: false
        text: page.getStatus(0x31)
    }
    Label {
        id: statusBelow
        visible: false
        text: page.getStatus(0x91)
    }

    ColumnLayout {
        anchors.fill: parent

        ListView {
            id: listView
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.bottomMargin: 0
            clip: true
            spacing: 5
            // Rows stay built however far the list scrolls: an entry a row refuses lives in
            // that row, and a save held back for it must find it and show it again.
            cacheBuffer: 100000
            headerPositioning: ListView.OverlayHeader
            // A table: its rows are of one height.
            property bool evenRows: true
            ScrollBar.vertical: ScrollBar { visible: listView.contentHeight > listView.height }
            ScrollBar.horizontal: ScrollBar {
                policy: listView.contentWidth > listView.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            contentWidth: Math.max(listView.width, page.rowWidth)
            flickableDirection: Flickable.AutoFlickIfNeeded

            header: Rectangle {
                z: 3
                width: listView.contentWidth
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

                width: listView.contentWidth
                spacing: 20

                // Every cell at the top: a filter's refusal reason makes the row taller below it.
                Label {
                    objectName: "input"
                    Layout.preferredWidth: page.inputWidth
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.model.Pubname + " (" + (row.uin >= 0 && row.uin < page.typeNames.length
                                                      ? page.typeNames[row.uin] : "") + ")"
                }
                Label {
                    objectName: "measured"
                    Layout.preferredWidth: page.valueWidth
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.uin === 5 ? String(row.model.Counter) : String(JSL_Selmo.round4(row.model.Fvalue))
                }
                Label {
                    objectName: "scaled"
                    Layout.preferredWidth: page.valueWidth
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    text: row.uin >= 4 ? "" : String(JSL_Selmo.round4(row.model.ScaleValue))
                }
                Item {
                    Layout.preferredWidth: 100
                    visible: !counterResetBtn.visible
                }
                Button {
                    id: counterResetBtn
                    objectName: "counterResetBtn"
                    Layout.preferredWidth: 100
                    Layout.alignment: Qt.AlignTop
                    visible: row.uin === 5
                    text: "Сбросить"
                    onClicked: page.resetCounter(row.model.Pubname.charAt(row.model.Pubname.length - 1))
                }
                NumberField {
                    id: inputFilter
                    objectName: "inputFilter"
                    // In an expression qsTr looks under "SelmoTestForm", not under the catalogue's "SelmoTestForm.ui".
                    entryName: row.model.Pubname + " — " + qsTranslate("SelmoTestForm.ui", "Фильтр")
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
                    id: state
                    objectName: "state"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignTop
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: page.getStatus(row.model.St)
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
