import QtQuick
import "qrc:/devices.js" as DEVICES
import "qrc:/Devices/Bremo-1b1/logic.js" as JSL_Bremo
import "../Common"

CalibrationEndPage {
    property bool forwardHome: true

    currentUrl: "qrc:/Devices/Bremo-1b1/CalibrationEnd.qml"
    previosCaption: "<<< Повтор калибровки"
    previosUrl: "qrc:/Devices/Bremo-1b1/CalibrationStart.qml"
    forwardCaption: "Успешная калибровка >>>"
    active: true
    library: JSL_Bremo
    logName: "BremoCalibrationEnd"
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    text: "Калибровка выполнена.\n Проверьте значение напряжения на выходах AOUT1, AOUT2. В случае, если значения отличаются от выбранного максимального порога, необходимо повторить калибровку еще раз."
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })
}
