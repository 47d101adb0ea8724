import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"
import "../Common"
import "qrc:/Devices/Gavro/logic.js" as JSL_Gavro

Page {
    id: page

    property alias page: page
    property alias adc: adcField.text
    property alias minVolt: minVoltField.text
    property alias minADC: minADCField.text
    property alias maxVolt: maxVoltField.text
    property alias maxADC: maxADCField.text
    property alias minVoltField: minVoltField
    property alias minADCField: minADCField
    property alias maxVoltField: maxVoltField
    property alias maxADCField: maxADCField
    property alias phaseBox: phaseBox
    property alias linkStatus: linkStatus

    title: qsTr("Калибровка Gavro")
    footer: LinkStatus { id: linkStatus; objectName: "linkStatus" }

    // A calibration point: a whole number within its bounds; what is beyond them is refused,
    // with the reason right of the field and its unit, where the row is free.
    component PointField: NumberField {
        Layout.preferredWidth: 100
        decimals: 0
        reasonLine.besideX: width + 10 + page.unitWidth + 10
        reasonLine.besideWidth: Math.max(0, parent.width - x - reasonLine.besideX)
        onEntered: focus = false
    }
    readonly property int unitWidth: 60

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 21 }
        spacing: 12

        Label { text: "Калибровка напряжения производится на первом входе на любой из фаз" }
        RowLayout {
            spacing: 10
            Label { text: "Номер фазы:" }
            ComboBoxEx {
                id: phaseBox
                objectName: "phaseBox"
                Layout.preferredWidth: 160
                textRole: "text"
                valueRole: "value"
                // In an expression qsTr looks under "GavroConfigForm", not under the catalogue's "GavroConfigForm.ui".
                model: [{ "value": 1, "text": qsTranslate("GavroConfigForm.ui", "Фаза 1") },
                        { "value": 2, "text": qsTranslate("GavroConfigForm.ui", "Фаза 2") },
                        { "value": 3, "text": qsTranslate("GavroConfigForm.ui", "Фаза 3") }]
                currentIndex: JSL_Gavro.phaseTest - 1
            }
        }
        RowLayout {
            spacing: 10
            Label { text: "Текущее показание АЦП выбранной для калибровки фазы:" }
            TextField { id: adcField; Layout.preferredWidth: 100; readOnly: true; enabled: false; text: "0" }
        }
        GroupBox {
            Layout.fillWidth: true
            ColumnLayout {
                anchors { left: parent.left; right: parent.right }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "Подайте МИНИМАЛЬНОЕ напряжение на выбранную фазу, и введите значение напряжения и АЦП"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Label { Layout.preferredWidth: 200; text: "Значение напряжения:" }
                    PointField { id: minVoltField; objectName: "minVolt"; entryName: "Минимальное напряжение"; from: 12; to: 600 }
                    Label { Layout.preferredWidth: page.unitWidth; text: "Вольт" }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Label { Layout.preferredWidth: 200; text: "Текущее показание АЦП:" }
                    PointField { id: minADCField; objectName: "minADC"; entryName: "АЦП при минимальном напряжении"; from: 0; to: 4095 }
                    Item { Layout.fillWidth: true }
                }
            }
        }
        GroupBox {
            Layout.fillWidth: true
            ColumnLayout {
                anchors { left: parent.left; right: parent.right }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "Подайте МАКСИМАЛЬНОЕ напряжение на выбранную фазу, и введите значение напряжения и АЦП"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Label { Layout.preferredWidth: 200; text: "Значение напряжения:" }
                    PointField { id: maxVoltField; objectName: "maxVolt"; entryName: "Максимальное напряжение"; from: 12; to: 600 }
                    Label { Layout.preferredWidth: page.unitWidth; text: "Вольт" }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Label { Layout.preferredWidth: 200; text: "Текущее показание АЦП:" }
                    PointField { id: maxADCField; objectName: "maxADC"; entryName: "АЦП при максимальном напряжении"; from: 0; to: 4095 }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
