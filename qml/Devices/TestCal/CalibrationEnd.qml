import QtQuick
import "../Common"

CalibrationEndPage {
    currentUrl: "qrc:/Devices/TestCal/CalibrationEnd.qml"
    previosCaption: qsTr("<<< Повтор калибровки")
    previosUrl: "qrc:/Devices/TestCal/CalibrationStart.qml"
    forwardCaption: qsTr("Новый поиск >>>")
    title: qsTr("Калибровка Тестера-Калибратора")
    text: qsTr("Калибровка произведена.\n Проверьте значение напряжения на выходах. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.")
}
