import QtQuick
import "qrc:/devices.js" as DEVICES
import "qrc:/Devices/Lumo3/logic.js" as JSL_Lumox
import "../Common"

CalibrationStartPage {
    currentUrl: "qrc:/Devices/Lumo3/CalibrationStart.qml"
    previosCaption: qsTr("<<< Назад")
    forwardCaption: qsTr("Калибровка >>>")
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    library: JSL_Lumox
    configUrl: "qrc:/Devices/Lumo3/Lumo3Config.qml"
    logName: "LumoxCalibrationStart"
    texts: [qsTr("При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию."),
            qsTr("Внимание!!!! \n В процессе калибровки аналоговые выходы AOUT1 И AOUT2 будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.")]
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })
}
