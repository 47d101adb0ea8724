import QtQuick
import QtQuick.Controls
// Qualified: unqualified, its own Page and the other controls would replace those of
// QtQuick.Controls in this file.
import QtQuick.Controls.Universal as U
import "qrc:/logic.js" as JSL
import "qrc:/devices.js" as DEVICES
import "qrc:/Components"
import "qrc:/Devices/Lumo5/logic.js" as JSL_Lumo5
import "../Common"

CalibrationEndPage {
    id: end

    // Output 3's range as the device took it last: what the list shows.
    property int heldMode: 161
    // The range last chosen, and one the device did not take (-1: none).
    property int chosenMode: -1
    property int refusedMode: -1

    function rowOf(mode) {
        for (var i = 0; i < voltMode.count; ++i) {
            if (voltMode.model.get(i).value === mode)
                return i
        }
        return -1
    }

    function modeName(mode) {
        var row = rowOf(mode)
        return row >= 0 ? voltMode.model.get(row).name : String(mode)
    }

    function chooseMode(index) {
        chosenMode = voltMode.model.get(index).value
        JSL_Lumo5.writeMode(chosenMode, endModeWrite)
    }

    function endModeWrite(ok) {
        JSL_Lumo5.DATA.syncStop("modbus")
        if (ok) {
            heldMode = chosenMode
            refusedMode = -1
            JSL.ui.previos()
            return
        }
        // The list goes back to the range the device holds; the end writes it again.
        refusedMode = chosenMode
        voltMode.currentIndex = rowOf(heldMode)
        var refused = modeName(refusedMode)
        var held = modeName(heldMode)
        JSL.ui.error({ "title": errorTexts.title, "msgTitle": errorTexts.msgTitle,
                       "msgDetail": function () {
                           return qsTr("Не удалось записать режим «%1» выхода 3. Выход 3 остаётся в режиме «%2»: он будет записан ещё раз при завершении калибровки.")
                                  .arg(refused).arg(held)
                       },
                       "previos": errorTexts.previos, "replace": true })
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
        onActivated: function(index) { end.chooseMode(index) }
    }
    Label {
        objectName: "modeRefused"
        width: parent ? parent.width : 0
        visible: end.refusedMode >= 0
        wrapMode: Text.WordWrap
        color: U.Universal.color(U.Universal.Red)
        text: end.refusedMode >= 0
              ? qsTr("Режим «%1» не записан. Выход 3 остаётся в режиме «%2».")
                .arg(end.modeName(end.refusedMode)).arg(end.modeName(end.heldMode))
              : ""
    }

    Component.onCompleted: {
        heldMode = Number(JSL_Lumo5.DATA.vars["mode_3"].value)
        var row = rowOf(heldMode)
        if (row >= 0)
            voltMode.currentIndex = row
    }
}
