import QtQuick
import QtQuick.Controls
import "qrc:/devices.js" as DEVICES

Page {
    id: page

    property alias page: page
    property alias dac1: field1.text
    property alias dac2: field2.text
    property alias field1: field1
    property alias field2: field2
    property var parameters

    // In an expression qsTr looks under "PirraConfigForm", not under the catalogue's "PirraConfigForm.ui".
    title: qsTranslate("PirraConfigForm.ui", "Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")

    Label {
        y: 39
        height: 39
        anchors { left: parent.left; right: parent.right; leftMargin: 58; rightMargin: 39 }
        wrapMode: Text.WordWrap
        text: "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""
    }

    Label {
        y: 109
        anchors { left: parent.left; leftMargin: 72 }
        text: "Выход 1"
    }
    VoltageField {
        id: field1
        y: 103
        anchors { left: parent.left; leftMargin: 151 }
    }
    Label {
        x: 292; y: 109; width: 56; height: 20
        text: "Вольт"
    }

    Label {
        y: 165
        anchors { left: parent.left; leftMargin: 72 }
        text: "Выход 2"
    }
    VoltageField {
        id: field2
        y: 159
        anchors { left: parent.left; leftMargin: 151 }
    }
    Label {
        x: 292; y: 165; width: 56; height: 20
        text: "Вольт"
    }
}
