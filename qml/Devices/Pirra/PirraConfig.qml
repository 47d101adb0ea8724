import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Pirra/logic.js" as JSL_Pirra
import "../Common"

PirraConfigForm {
    id: config

    property string currentUrl: "qrc:/Devices/Pirra/PirraConfig.qml"
    property string previosCaption: "<<< Назад"
    property bool previosVisible: true
    property string forwardCaption: "Далее >>>"
    property bool forwardVisible: true
    // A coefficient from text that is no voltage would miscalibrate the output.
    property bool forwardEnabled: field1.acceptable && field2.acceptable
    property string forwardUrl: "qrc:/Devices/Pirra/CalibrationEnd.qml"
    property bool forwardReplace: false
    property var forwardParams: ({ "parameters": parameters })
    readonly property CalibrationWarning warning: CalibrationWarning { library: JSL_Pirra }

    // Closing the window here leaves the outputs driven: the window asks first.
    function closeWarning() {
        return warning.closeWarning()
    }

    function onApply() {
        console.log("PirraConfigForm onApply()")
        // Text the field does not accept never becomes a coefficient.
        if (field1.acceptable)
            JSL_Pirra.DATA.vars["DAC_1"].value = JSL_Pirra.coefficient(dac1)
        if (field2.acceptable)
            JSL_Pirra.DATA.vars["DAC_2"].value = JSL_Pirra.coefficient(dac2)
    }

    function onForward() {
        console.log("PirraConfigForm onForward()")
        if (forwardEnabled)
            JSL_Pirra.writeCalibration(endWriteCalibration)
        return true
    }

    function endWriteCalibration(ok) {
        console.log("endWriteCalibration")
        if (!ok) {
            JSL_Pirra.errorPage("Внимание", "Ошибка",
                                "Не удалось записать параметры для калибровки", "<<< Назад")
        } else {
            // The wait page gives way once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                stackView.replace(forwardUrl, JSL.pageParams(forwardUrl, forwardParams))
                if (typeof stackView.currentItem.onActivated === "function")
                    stackView.currentItem.onActivated(true)
            })
        }
        JSL_Pirra.DATA.syncStop("modbus")
    }
}
