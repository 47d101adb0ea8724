import QtQuick
import "qrc:/devices.js" as DEVICES
import "qrc:/Devices/Pirra/logic.js" as JSL_Pirra
import "../Common"

// Either button switches calibration off before it moves.
CalibrationEndPage {
    currentUrl: "qrc:/Devices/Pirra/CalibrationEnd.qml"
    previosCaption: qsTr("<<< Повтор калибровки")
    previosUrl: "qrc:/Devices/Pirra/CalibrationStart.qml"
    forwardCaption: qsTr("Новый поиск >>>")
    active: true
    library: JSL_Pirra
    logName: "Lumo5CalibrationEnd"
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                 ? DEVICES.devices[String(parameters.hwType)].caption : "")
    text: qsTr("Калибровка произведена.\n Проверьте значение напряжения на выходах AOUT1  и AOUT2. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.")
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })
}
