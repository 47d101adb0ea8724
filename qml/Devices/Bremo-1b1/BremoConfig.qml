import QtQuick
import "qrc:/Devices/Bremo-1b1/logic.js" as JSL_Bremo

BremoConfigForm {
    property string currentUrl: "qrc:/Devices/Bremo-1b1/BremoConfig.qml"
    property string previosCaption: "<<< Назад"
    property bool previosVisible: true
    property string forwardCaption: "Далее >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Bremo-1b1/CalibrationEnd.qml"
    property bool forwardReplace: false
    property var forwardParams: ({ "parameters": parameters })
    property var connection

    library: JSL_Bremo
    // The chosen range's pair, fixed when the page opens.
    variables: JSL_Bremo.pair()
    nextUrl: "qrc:/Devices/Bremo-1b1/CalibrationEnd.qml"
    nextParams: forwardParams
    logName: "BremoConfigForm"
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"),
                   "invalid": qsTr("Проверьте введённые значения"), "previos": qsTr("<<< Назад") })

    Component.onCompleted: {
        dac1 = JSL_Bremo.range().text
        dac2 = JSL_Bremo.range().text
    }
}
