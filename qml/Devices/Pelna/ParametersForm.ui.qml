import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

Page {
    id: form

    property bool mobile: false
    property alias listView: listView
    property alias buttonSaveFile: buttonSaveFile
    property alias buttonReadFile: buttonReadFile
    property alias buttonSaveDevice: buttonSaveDevice
    property alias buttonReadDevice: buttonReadDevice
    property alias inputSpinBox: inputSpinBox
    property alias inputBool: inputBool
    property alias inputEnum: inputEnum
    property alias spinBox: spinBox
    property alias boolTumbler: boolTumbler
    property alias enumTumbler: enumTumbler
    property alias spinOk: spinOk
    property alias spinCancel: spinCancel
    property alias boolOk: boolOk
    property alias boolCancel: boolCancel
    property alias enumOk: enumOk
    property alias enumCancel: enumCancel
    property alias cpiw: cpiw
    property alias cpiwYes: cpiwYes
    property alias cpiwNo: cpiwNo
    // Translated through plain properties: a choice between two texts is not re-translated.
    property string textWrite: qsTr("Записать")
    property string textRead: qsTr("Прочитать")
    property string textSaveDevice: qsTr("Сохранить в устройство")
    property string textReadDevice: qsTr("Прочитать из устройства")

    title: qsTr("Конфигурирование")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        ListView {
            id: listView
            objectName: "parameterList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: -1
            highlightMoveDuration: 0
            ScrollBar.vertical: ScrollBar {
                policy: form.mobile ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
            }
            highlight: Rectangle {
                color: palette.highlight
                opacity: 0.3
            }
        }

        GridLayout {
            // Four buttons in a row where their captions fit, else two rows of two.
            readonly property real rowWidth: buttonSaveFile.implicitWidth + buttonReadFile.implicitWidth
                                             + buttonSaveDevice.implicitWidth + buttonReadDevice.implicitWidth
                                             + 3 * columnSpacing
            Layout.fillWidth: true
            columns: form.mobile || rowWidth > width ? 2 : 4
            columnSpacing: 8
            rowSpacing: 8

            Button {
                id: buttonSaveFile
                objectName: "buttonSaveFile"
                Layout.fillWidth: true
                visible: !form.mobile
                text: qsTr("Сохранить в файл")
            }
            Button {
                id: buttonReadFile
                objectName: "buttonReadFile"
                Layout.fillWidth: true
                visible: !form.mobile
                text: qsTr("Прочитать из файла")
            }
            Button {
                id: buttonSaveDevice
                objectName: "buttonSaveDevice"
                Layout.fillWidth: true
                text: form.mobile ? form.textWrite : form.textSaveDevice
            }
            Button {
                id: buttonReadDevice
                objectName: "buttonReadDevice"
                Layout.fillWidth: true
                text: form.mobile ? form.textRead : form.textReadDevice
            }
        }
    }

    ValueEditPopup {
        id: inputSpinBox
        objectName: "inputSpinBox"
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: inputSpinBox.varModel ? inputSpinBox.varModel.name : ""
                font.bold: true
                font.pointSize: 14
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: inputSpinBox.varModel ? inputSpinBox.varModel.comment : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            NumberSpinBox {
                id: spinBox
                objectName: "spinBox"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 200
                reasonUnder: false
            }
            // Why the number typed was not taken, for as long as the editor stays open on it.
            Label {
                objectName: "spinReason"
                Layout.fillWidth: true
                visible: spinBox.refused
                text: spinBox.reason
                color: "#e81123"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Button { id: spinOk; objectName: "spinOk"; text: qsTr("Ок") }
                Button { id: spinCancel; objectName: "spinCancel"; text: qsTr("Отмена") }
            }
        }
    }

    ValueEditPopup {
        id: inputBool
        objectName: "inputBool"
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: inputBool.varModel ? inputBool.varModel.name : ""
                font.bold: true
                font.pointSize: 14
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: inputBool.varModel ? inputBool.varModel.comment : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Tumbler {
                id: boolTumbler
                objectName: "boolTumbler"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 120
                visibleItemCount: 3
                // In an expression qsTr looks under "ParametersForm", not under the catalogue's "ParametersForm.ui".
                model: [qsTranslate("ParametersForm.ui", "Да"), qsTranslate("ParametersForm.ui", "Нет")]
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Button { id: boolOk; objectName: "boolOk"; text: qsTr("Ок") }
                Button { id: boolCancel; objectName: "boolCancel"; text: qsTr("Отмена") }
            }
        }
    }

    ValueEditPopup {
        id: inputEnum
        objectName: "inputEnum"
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: inputEnum.varModel ? inputEnum.varModel.name : ""
                font.bold: true
                font.pointSize: 14
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: inputEnum.varModel ? inputEnum.varModel.comment : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Tumbler {
                id: enumTumbler
                objectName: "enumTumbler"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 120
                Layout.preferredWidth: 300
                visibleItemCount: 3
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Button { id: enumOk; objectName: "enumOk"; text: qsTr("Ок") }
                Button { id: enumCancel; objectName: "enumCancel"; text: qsTr("Отмена") }
            }
        }
    }

    Popup {
        id: cpiw
        objectName: "cpiw"
        x: Math.round((form.width - width) / 2)
        y: 0
        width: Math.min(form.width * 2 / 3, 500)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        contentItem: ColumnLayout {
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: qsTr("Прочитать параметры из устройства?")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pointSize: 12
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Button { id: cpiwYes; objectName: "cpiwYes"; text: qsTr("Да") }
                Button { id: cpiwNo; objectName: "cpiwNo"; text: qsTr("Нет") }
            }
        }
    }
}
