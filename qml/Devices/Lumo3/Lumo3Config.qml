import QtQuick
import "qrc:/Devices/Lumo3/logic.js" as JSL_Lumox

Lumo3ConfigForm {
    property string currentUrl: "qrc:/Devices/Lumo3/Lumo3Config.qml"
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Lumo3/CalibrationEnd.qml"
    property bool forwardReplace: false
    property var forwardParams: ({ "parameters": parameters })

    library: JSL_Lumox
    variables: ["DAC_1", "DAC_2"]
    nextUrl: "qrc:/Devices/Lumo3/CalibrationEnd.qml"
    nextParams: forwardParams
    logName: "Lumo3ConfigForm"
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"),
                   "invalid": qsTr("Проверьте введённые значения"), "previos": qsTr("<<< Назад") })
}
