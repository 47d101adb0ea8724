import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

SelmoConfigForm {
    id: config

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Selmo/SelmoConfigDetail.qml"
    property var forwardParams: ({ "tableModel": tableModel })
    property var connection
    property var tableModel: ListModel {}

    // The type boxes of inputs 1..8, and the default switches of outputs 1..5.
    readonly property var typeBoxes: [comboBox_1, comboBox_2, comboBox_3, comboBox_4,
                                      comboBox_5, comboBox_6, comboBox_7, comboBox_8]
    readonly property var defaultSwitches: [default1, default2, default3, default4, default5]

    // The code last reported per input that no list offers, so that each is told once.
    property var reportedCodes: ({})

    function typeBox(j) { return typeBoxes[j - 1] }
    function defaultSwitch(n) { return defaultSwitches[n - 1] }

    function onActivated() {
        var vars = JSL_Selmo.DATA.vars
        for (var j = 1; j <= 8; ++j) {
            var box = typeBox(j)
            var v = vars["Uin_" + j] ? vars["Uin_" + j].value : undefined
            var index = -1
            for (var i = 0; i < box.model.count; ++i) {
                if (box.model.get(i).value === v) {
                    index = i
                    break
                }
            }
            if (index < 0) {
                // 0 is no type: what DATA holds before the read, and what a module never set up holds.
                if (v !== 0)
                    reportCode("Uin_" + j, v)
                index = 0
            } else {
                delete reportedCodes["Uin_" + j]
            }
            box.currentIndex = index
        }
        for (var n = 1; n <= 5; ++n) {
            var d = vars["Default_" + n]
            defaultSwitch(n).checked = !!(d && d.value)
        }
    }

    function reportCode(name, v) {
        if (reportedCodes[name] === v)
            return
        reportedCodes[name] = v
        console.warn("DATA.vars['" + name + "'].value out of control range (" + v + ")")
    }

    function onModified() {
        return JSL_Selmo.isModifiedDevice()
    }

    function onPrevios() {
        console.log("SelmoConfigForm onForward()")
        if (onModified()) {
            JSL_Selmo.writeToDevice(endSyncToDevicePrevios)
            return true
        }
        JSL_Selmo.DATA.syncStop("modbus")
        return false
    }

    function endSyncToDevicePrevios(ok) {
        console.log("endSyncToDevicePrevios")
        if (ok) {
            JSL_Selmo.calcDeviceHash()
            // The page set is left: its link lets the port go now, as on Back without a
            // change, not once the moves are made.
            JSL_Selmo.DATA.syncStop("modbus")
            // Once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                JSL.ui.previos()
                JSL.ui.previos()
                var current = JSL.ui.nav.currentItem
                if (current && typeof current.onActivated === "function")
                    current.onActivated()
            })
        } else {
            JSL.ui.error({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                           "msgDetail": "Не удалось выполнить синхронизацию",
                           "previos": qsTr("<<< Назад"), "replace": true })
        }
    }

    function saveToFile() {
        JSL_Selmo.writeToFile(JSL_Selmo.endSyncFile)
    }

    function loadFromFile() {
        JSL_Selmo.readFromFile(JSL_Selmo.endSyncFile)
        onActivated()
    }

    Component.onCompleted: {
        // The hooks of a set left before must not stay live here.
        JSL.clearHooks()
        JSL_Selmo.SPMNG = JSL.SPMNG
        JSL_Selmo.DATA = JSL.DATA
        JSL_Selmo.ui = JSL.ui
        JSL.writeToFile = JSL_Selmo.saveOnClose
        JSL.readFromFile = JSL_Selmo.readFromFile
        JSL.isModifiedDevice = JSL_Selmo.isModifiedDevice
        JSL.isModifiedFile = JSL_Selmo.isModifiedFile
        JSL.calcDeviceHash = JSL_Selmo.calcDeviceHash
        // The opener's target must not replace ours.
        forwardUrl = "qrc:/Devices/Selmo/SelmoConfigDetail.qml"
        JSL_Selmo.SPMNG.abortSearch()
        console.log("selmo")
        if (JSL.initDataSource({ "vars": JSL_Selmo.selmoInputs, "connection": connection }))
            tableModel = JSL_Selmo.dsToListModel(tableModel)
        // The stack refuses a push while it pushes this page.
        Qt.callLater(function() { JSL.readFromDevice(JSL_Selmo.deviceGroups) })
    }

    Component.onDestruction: JSL_Selmo.releaseListModel(tableModel)

    Instantiator {
        model: config.typeBoxes.length
        delegate: Connections {
            required property int index
            target: config.typeBoxes[index]
            function onActivated(choice) { config.setType(index + 1, choice) }
        }
    }
    Instantiator {
        model: config.defaultSwitches.length
        delegate: Connections {
            required property int index
            target: config.defaultSwitches[index]
            function onToggled() { config.setDefault(index + 1) }
        }
    }
    Connections {
        target: config.saveButton
        function onClicked() { config.saveToFile() }
    }
    Connections {
        target: config.loadButton
        function onClicked() { config.loadFromFile() }
    }

    function setType(j, index) {
        JSL_Selmo.DATA.vars["Uin_" + j].value = typeBox(j).model.get(index).value
    }

    function setDefault(n) {
        JSL_Selmo.DATA.vars["Default_" + n].value = defaultSwitch(n).checked ? 1 : 0
    }
}
