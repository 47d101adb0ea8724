import QtQuick
import "qrc:/Devices/Lumo5/logic.js" as JSL_Lumo5

Lumo5Config5VForm {
    property string currentUrl: "qrc:/Devices/Lumo5/Lumo5Config5V.qml"
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Lumo5/CalibrationEnd.qml"
    property var forwardParams: ({ "parameters": parameters })

    library: JSL_Lumo5
    variables: ["5DAC_3"]
    writeName: "writeCalibration5v"
    nextUrl: "qrc:/Devices/Lumo5/CalibrationEnd.qml"
    nextParams: forwardParams
    logName: "Lumo5Config5VForm"
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"),
                   "invalid": qsTr("Проверьте введённые значения"), "previos": qsTr("<<< Назад") })
}
