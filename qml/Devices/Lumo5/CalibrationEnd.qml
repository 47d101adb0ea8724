import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL
import "qrc:/devices.js" as DEVICES
import "qrc:/Components"
import "qrc:/Devices/Lumo5/logic.js" as JSL_Lumo5
import "../Common"

CalibrationEndPage {
    id: end

    function endModeWrite(ok) {
        JSL_Lumo5.DATA.syncStop("modbus")
        if (ok)
            JSL.ui.previos()
        else
            JSL.ui.error({ "title": errorTexts.title, "msgTitle": errorTexts.msgTitle,
                           "msgDetail": errorTexts.failed, "previos": errorTexts.previos, "replace": true })
    }

    currentUrl: "qrc:/Devices/Lumo5/CalibrationEnd.qml"
    previosCaption: "<<< Повтор калибровки"
    previosUrl: "qrc:/Devices/Lumo5/CalibrationStart.qml"
    forwardCaption: qsTr("Успешная калибровка >>>")
    forwardReplace: false
    active: true
    library: JSL_Lumo5
    logName: "Lumo5CalibrationEnd"
    title: qsTr("Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    text: qsTr("Калибровка произведена успешно.\n\nПроверьте значение напряжения на выходах AOUT1, AOUT2 и AOUT3. В случае, если значения отличаются от требуемой величины 10 или 5 вольт, необходимо произвести калибровку еще раз.")
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })

    Label {
        text: qsTr("Выберите режим работы выхода 3:")
    }
    ComboBoxEx {
        id: voltMode
        objectName: "voltMode"
        width: 300
        textRole: "name"
        valueRole: "value"
        model: ListModel {
            ListElement { name: "Напряжение 0-5 Вольт"; value: 161 }
            ListElement { name: "Напряжение 0-10 Вольт"; value: 160 }
        }
        onActivated: function(index) { JSL_Lumo5.writeMode(model.get(index).value, end.endModeWrite) }
    }
}
