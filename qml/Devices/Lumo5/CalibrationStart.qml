import QtQuick
import "qrc:/devices.js" as DEVICES
import "qrc:/Devices/Lumo5/logic.js" as JSL_Lumo5
import "../Common"

CalibrationStartPage {
    currentUrl: "qrc:/Devices/Lumo5/CalibrationStart.qml"
    previosCaption: qsTr("<<< Назад")
    forwardCaption: qsTr("Калибровка >>>")
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    library: JSL_Lumo5
    configUrl: "qrc:/Devices/Lumo5/Lumo5Config.qml"
    logName: "Lumo5CalibrationStart"
    texts: [qsTr("При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию."),
            qsTr("Внимание!!!! \nВ процессе калибровки аналоговые выходы AOUT1, AOUT2 и AOUT3 будут выдавать напряжение около 10 вольт. Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.")]
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })
}
