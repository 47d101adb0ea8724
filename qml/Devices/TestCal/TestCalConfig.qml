import QtQuick
import "qrc:/Devices/TestCal/logic.js" as JSL_TestCal

TestCalConfigForm {
    property string currentUrl: "qrc:/Devices/TestCal/TestCalConfig.qml"
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/TestCal/CalibrationEnd.qml"
    property bool forwardReplace: false

    library: JSL_TestCal
    variables: ["DAC_1", "DAC_2", "DAC_3", "DAC_4"]
    nextUrl: "qrc:/Devices/TestCal/CalibrationEnd.qml"
    logName: "TestCalConfigForm"
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"),
                   "invalid": qsTr("Проверьте введённые значения"), "previos": qsTr("<<< Назад") })
}
