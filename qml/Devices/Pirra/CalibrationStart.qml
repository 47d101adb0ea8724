import QtQuick
import "qrc:/devices.js" as DEVICES
import "qrc:/Devices/Pirra/logic.js" as JSL_Pirra
import "../Common"

CalibrationStartPage {
    currentUrl: "qrc:/Devices/Pirra/CalibrationStart.qml"
    previosCaption: qsTr("<<< Назад")
    forwardCaption: qsTr("Калибровка >>>")
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    library: JSL_Pirra
    configUrl: "qrc:/Devices/Pirra/PirraConfig.qml"
    logName: "LumoxCalibrationStart"
    texts: [qsTr("При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию."),
            qsTr("Внимание!!!! \n В процессе калибровки аналоговые выходы AOUT1 И AOUT2 будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.")]
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })
}
