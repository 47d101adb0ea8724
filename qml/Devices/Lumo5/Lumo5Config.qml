import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Lumo5/logic.js" as JSL_Lumo5

Lumo5ConfigForm {
    id: config

    property string currentUrl: "qrc:/Devices/Lumo5/Lumo5Config.qml"
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property var forwardParams: ({ "parameters": parameters })

    // The 10 V coefficients written, output 3 goes to its 5 V range.
    function startFiveVolt() {
        JSL.ui.previos()
        JSL_Lumo5.startCalibration5v(endStartCalibration5v)
    }

    function endStartCalibration5v(ok) {
        JSL_Lumo5.DATA.syncStop("modbus")
        if (!ok) {
            showError()
            return
        }
        // The wait page gives way once the user is back from a page he opened meanwhile.
        JSL.ui.run(function() {
            var url = "qrc:/Devices/Lumo5/Lumo5Config5V.qml"
            stackView.replace(url, JSL.pageParams(url, forwardParams))
            if (typeof stackView.currentItem.onActivated === "function")
                stackView.currentItem.onActivated()
        })
    }

    library: JSL_Lumo5
    variables: ["DAC_1", "DAC_2", "DAC_3"]
    writeName: "writeCalibration10v"
    afterWrite: startFiveVolt
    logName: "Lumo5ConfigForm"
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"),
                   "invalid": qsTr("Проверьте введённые значения"), "previos": qsTr("<<< Назад") })
}
