import QtQuick
import "qrc:/devices.js" as DEVICES
import "../Common"

CalibrationEndPage {
    currentUrl: "qrc:/Devices/Lumo3/CalibrationEnd.qml"
    previosCaption: qsTr("<<< Повтор калибровки")
    previosUrl: "qrc:/Devices/Lumo3/CalibrationStart.qml"
    forwardCaption: qsTr("Новый поиск >>>")
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    text: qsTr("Калибровка произведена.\n Проверьте значение напряжения на выходах AOUT1  и AOUT2. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.")
}
