import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/devices.js" as DEVICES
import "qrc:/Components"
import "qrc:/Devices/Bremo-1b1/logic.js" as JSL_Bremo
import "../Common"

CalibrationStartPage {
    id: start

    function onActivated() {
        JSL_Bremo.resetPair()
    }

    currentUrl: "qrc:/Devices/Bremo-1b1/CalibrationStart.qml"
    previosCaption: qsTr("<<< Назад")
    forwardCaption: qsTr("Калибровка >>>")
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    library: JSL_Bremo
    configUrl: "qrc:/Devices/Bremo-1b1/BremoConfig.qml"
    logName: "BremoCalibrationStart"
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })

    Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("Выберите уровни напряжения для калибровки")
    }
    ComboBoxEx {
        id: voltMode
        objectName: "voltMode"
        Layout.preferredWidth: 300
        textRole: "name"
        valueRole: "value"
        model: ListModel {
            ListElement { name: "Напряжение 0-10 Вольт"; value: 160 }
            ListElement { name: "Напряжение 0-5 Вольт"; value: 161 }
            ListElement { name: "Напряжение 0-24 Вольт"; value: 162 }
        }
        onActivated: function(index) { JSL_Bremo.setRange(model.get(index).value) }
    }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию.")
    }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("Внимание!!!! \n В процессе калибровки аналоговые выходы AOUT1, AOUT2 будут выдавать максимальное напряжение.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.")
    }
}
