import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Gavro/logic.js" as JSL_Gavro

GavroConfigForm {
    id: config

    property string currentUrl: "qrc:/Devices/Gavro/GavroConfig.qml"
    property string previosCaption: "<<< Назад"
    property bool previosVisible: true
    property string forwardCaption: "Калибровка >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Gavro/CalibrationEnd.qml"
    property bool forwardReplace: false
    property var connection
    property bool connected: false

    // A point the device holds is judged as a typed one: one beyond its field's range (the
    // 0 of a device never calibrated) is marked, and Forward names it.
    function showPoint(id, value) {
        config[id + "Field"].show(String(value))
    }

    function adcChange(id, value) {
        if (id === JSL_Gavro.getCurrentPhaseName())
            adc = value
        else if (id === "minVolt" || id === "minADC" || id === "maxVolt" || id === "maxADC")
            showPoint(id, value)
    }

    function follow(on) {
        if (connected)
            JSL_Gavro.DATA.dataChanged.disconnect(adcChange)
        connected = on
        if (on)
            JSL_Gavro.DATA.dataChanged.connect(adcChange)
    }

    // Opened, the fields take the points DATA holds. Back on the page keeps what the user
    // typed (after "Проверьте введённые значения" that is what he must correct); the read
    // then changes a field only where the device holds another point.
    function onActivated(forward) {
        follow(true)
        linkStatus.variable = JSL_Gavro.DATA.variable(JSL_Gavro.getCurrentPhaseName())
        // One synchronisation: a link that is down now brings both once it is up.
        JSL_Gavro.DATA.syncFrom("modbus", ["Calibration", "ADC"])
        var vars = JSL_Gavro.DATA.vars
        if (forward !== false) {
            showPoint("minVolt", vars["minVolt"].value)
            showPoint("minADC", vars["minADC"].value)
            showPoint("maxVolt", vars["maxVolt"].value)
            showPoint("maxADC", vars["maxADC"].value)
        }
        adc = vars[JSL_Gavro.getCurrentPhaseName()].value
    }

    // Only points that calibrate reach DATA: NaN or a reversed pair never does.
    function onApply() {
        console.log("GavroConfigForm onApply()")
        var p = JSL_Gavro.points(minVolt, minADC, maxVolt, maxADC)
        if (!p)
            return
        var vars = JSL_Gavro.DATA.vars
        for (var k in p)
            vars[k].value = p[k]
    }

    function onForward() {
        console.log("GavroConfigForm onForward()")
        // A point its field refuses is named, whoever put it there; nothing is written.
        var fields = [minVoltField, minADCField, maxVoltField, maxADCField]
        fields.forEach(function (field) {
            if (!field.activeFocus)
                field.show(field.text)
        })
        if (Entries.heldBack(config))
            return true
        if (!JSL_Gavro.points(minVolt, minADC, maxVolt, maxADC)) {
            JSL.ui.error({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                           "msgDetail": reversedPoints(), "previos": qsTr("<<< Назад"),
                           "replace": false })
            return true
        }
        JSL_Gavro.writeCalibration(endWriteCalibration)
        return true
    }

    // Each field holds a point of its range here: what is left is a pair the wrong way round.
    function reversedPoints() {
        var lines = []
        if (Number(maxVolt) <= Number(minVolt))
            lines.push(qsTr("Максимальное напряжение должно быть больше минимального."))
        if (Number(maxADC) <= Number(minADC))
            lines.push(qsTr("Показание АЦП при максимальном напряжении должно быть больше, чем при минимальном."))
        return qsTr("Проверьте введённые значения") + (lines.length > 0 ? ". " + lines.join(" ") : "")
    }

    function onPrevios() {
        console.log("GavroConfigForm onPrevios()")
        JSL_Gavro.DATA.syncStop("modbus")
        return false
    }

    function endWriteCalibration(ok) {
        console.log("endWriteCalibration")
        if (!ok) {
            JSL.ui.error({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                           "msgDetail": qsTr("Не удалось записать параметры для калибровки"),
                           "previos": qsTr("<<< Назад"), "replace": true })
            return
        }
        JSL_Gavro.DATA.syncStop("modbus")
        // The wait page gives way once the user is back from a page he opened meanwhile.
        JSL.ui.run(function() {
            stackView.replace("qrc:/Devices/Gavro/CalibrationEnd.qml", {})
            if (typeof stackView.currentItem.onActivated === "function")
                stackView.currentItem.onActivated()
        })
    }

    Component.onCompleted: {
        JSL.clearHooks()
        forwardUrl = "qrc:/Devices/Gavro/CalibrationEnd.qml"
        if (JSL_Gavro.enter(JSL, connection))
            console.log("Data source loaded from object")
    }

    Component.onDestruction: follow(false)

    Connections {
        target: config.phaseBox
        function onActivated(index) {
            JSL_Gavro.phaseTest = index + 1
            config.adc = JSL_Gavro.DATA.vars[JSL_Gavro.getCurrentPhaseName()].value
            config.linkStatus.variable = JSL_Gavro.DATA.variable(JSL_Gavro.getCurrentPhaseName())
        }
    }
}
