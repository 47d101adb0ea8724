import QtQuick
import QtQuick.Controls
import "qrc:/devices.js" as DEVICES
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Pirra/logic.js" as JSL_Pirra

Page {
    id: page

    property string currentUrl: "qrc:/Devices/Pirra/CalibrationEnd.qml"
    property string previosCaption: qsTr("<<< Повтор калибровки")
    property string previosUrl: "qrc:/Devices/Pirra/CalibrationStart.qml"
    property bool previosVisible: true
    property var previosParams
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property var parameters

    function onPrevios() {
        console.log("Lumo5CalibrationEnd onPrevios()")
        JSL_Pirra.endCalibration(endCalibrationPrevios)
        return true
    }

    function onForward() {
        console.log("Lumo5CalibrationEnd onForward()")
        JSL_Pirra.endCalibration(endCalibrationForward)
        return true
    }

    function endCalibrationPrevios(ok) {
        console.log("endCalibrationPrevios")
        JSL_Pirra.DATA.syncEnd.disconnect(endCalibrationPrevios)
        finish(ok, previosUrl)
    }

    function endCalibrationForward(ok) {
        console.log("endCalibrationForward")
        JSL_Pirra.DATA.syncEnd.disconnect(endCalibrationForward)
        finish(ok, forwardUrl)
    }

    function finish(ok, url) {
        if (!ok) {
            JSL_Pirra.errorPage(qsTr("Внимание"), qsTr("Ошибка"),
                                qsTr("Не удалось записать параметры для калибровки"), qsTr("<<< Назад"))
        } else {
            // Once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                var nav = stackView
                nav.pop(nav.find(function(item) { return item.currentUrl === url }))
                if (typeof nav.currentItem.onActivated === "function")
                    nav.currentItem.onActivated(false)
            })
        }
        JSL_Pirra.DATA.syncStop("modbus")
    }

    title: qsTr("Калибровка") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                 ? DEVICES.devices[String(parameters.hwType)].caption : "")

    Label {
        y: 32
        height: 97
        anchors { left: parent.left; right: parent.right; leftMargin: 21; rightMargin: 21 }
        wrapMode: Text.WordWrap
        text: qsTr("Калибровка произведена.\n Проверьте значение напряжения на выходах AOUT1  и AOUT2. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.")
    }
}
