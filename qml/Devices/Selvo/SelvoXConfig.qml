import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo

SelvoXConfigForm {
    id: config

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Selvo/SelvoXConfigDetail.qml"
    property var forwardParams: ({ "tableModel": tableModel })
    property var connection
    property var tableModel: ListModel {}
    property bool g11_18Lock: false
    property bool readStarted: false
    // After the first good read a type choice refreshes the rows too.
    property bool typesRefreshRows: false
    // Until the first good read DATA holds its defaults, which say nothing of the module.
    property bool typesRead: false
    // The code last reported per input that no list offers, so that each is told once.
    property var reportedCodes: ({})

    // The type boxes of inputs 1.1..1.8, then 2.1..2.8.
    readonly property var typeBoxes: [comboBox_11, comboBox_12, comboBox_13, comboBox_14, comboBox_15,
                                      comboBox_16, comboBox_17, comboBox_18, comboBox_21, comboBox_22,
                                      comboBox_23, comboBox_24, comboBox_25, comboBox_26, comboBox_27,
                                      comboBox_28]

    function typeBox(i, j) {
        return typeBoxes[8 * (i - 1) + j - 1]
    }

    function typeList(i, j) {
        if (i === 2)
            return j <= 4 ? model_21_24 : model_25_28
        if (comboBoxG11_18.currentIndex === 1)
            return j <= 4 ? model_11_14_1 : model_15_18_1
        return j <= 4 ? model_11_14_0 : model_15_18_0
    }

    function update(isOnStart) {
        if (isOnStart === true)
            typesRefreshRows = true
        var vars = JSL_Selvo.DATA.vars
        for (var i = 1; i <= 2; ++i) {
            for (var j = 1; j <= 8; ++j) {
                var name = "Uin_" + i + "_" + j
                var v = vars[name] ? vars[name].value : 0
                if (i === 1 && j === 1)
                    comboBoxG11_18.currentIndex = v >= 3 && v <= 6 ? 1 : 0
                var box = typeBox(i, j)
                var list = typeList(i, j)
                box.model = list
                var index = -1
                for (var r = 0; r < list.count; ++r) {
                    if (list.get(r).value === v) {
                        index = r
                        break
                    }
                }
                if (index < 0) {
                    if (typesRead)
                        reportCode(name, v)
                    index = 0
                } else {
                    delete reportedCodes[name]
                }
                box.currentIndex = index
            }
        }
        tableModel = JSL_Selvo.dsToListModel(tableModel)
    }

    function reportCode(name, v) {
        if (reportedCodes[name] === v)
            return
        reportedCodes[name] = v
        console.warn("DATA.vars['" + name + "'].value out of control range (" + v + ")")
    }

    function setType(i, j, index) {
        JSL_Selvo.DATA.vars["Uin_" + i + "_" + j].value = typeBox(i, j).model.get(index).value
        if (typesRefreshRows)
            tableModel = JSL_Selvo.dsToListModel(tableModel)
    }

    function askGroupMode() {
        if (g11_18Lock)
            return
        g11_18Lock = true
        msgG11_18.open()
    }

    function answerGroupMode(yes) {
        if (yes) {
            var type = comboBoxG11_18.currentIndex === 0 ? 1 : 3
            for (var j = 1; j <= 8; ++j) {
                JSL_Selvo.DATA.vars["Uin_1_" + j].value = type
                JSL_Selvo.DATA.vars["SubType_1_" + j].value = 0
            }
        } else {
            comboBoxG11_18.currentIndex = comboBoxG11_18.currentIndex === 0 ? 1 : 0
        }
        update()
        g11_18Lock = false
    }

    function onApply() {
        JSL_Selvo.listModelToDS(tableModel)
    }

    function onActivated() {
        update(false)
    }

    function onPrevios() {
        if (JSL_Selvo.isModifiedDevice()) {
            JSL_Selvo.writeToDevice(endSyncToDevicePrevios)
            return true
        }
        JSL_Selvo.DATA.syncStop("modbus")
        return false
    }

    function showError(detail) {
        JSL.ui.error({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"), "msgDetail": detail,
                       "previos": qsTr("<<< Назад"), "replace": true })
    }

    function endReadFromDevice(ok) {
        JSL.ui.previos()
        if (!ok) {
            showError("Не удалось выполнить чтение из устройства")
            JSL_Selvo.DATA.syncStop("modbus")
            return
        }
        JSL_Selvo.calcDeviceHash()
        typesRead = true
        update(true)
    }

    function endSyncToDevicePrevios(ok) {
        if (!ok) {
            showError("Не удалось выполнить синхронизацию")
            JSL_Selvo.DATA.syncStop("modbus")
            return
        }
        JSL_Selvo.calcDeviceHash()
        // The page set is left: its link lets the port go now, as on Back without a change,
        // not once the moves are made.
        JSL_Selvo.DATA.syncStop("modbus")
        // Once the user is back from a page he opened meanwhile.
        JSL.ui.run(function() {
            JSL.ui.previos()
            JSL.ui.previos()
            var top = JSL.ui.nav.currentItem
            if (top && typeof top.onActivated === "function")
                top.onActivated()
        })
    }

    // The first read, once the page stands on the stack: a push during a push is refused.
    StackView.onActivated: {
        if (readStarted)
            return
        readStarted = true
        JSL_Selvo.readFromDevice(endReadFromDevice)
    }

    Component.onCompleted: {
        // Nothing of a set left before stays in the hooks.
        JSL.clearHooks()
        JSL_Selvo.DATA = JSL.DATA
        JSL_Selvo.ui = JSL.ui
        JSL.writeToFile = JSL_Selvo.saveOnClose
        JSL.readFromFile = JSL_Selvo.readFromFile
        JSL.isModifiedDevice = JSL_Selvo.isModifiedDevice
        JSL.isModifiedFile = JSL_Selvo.isModifiedFile
        // The opener's target must not replace ours.
        forwardUrl = "qrc:/Devices/Selvo/SelvoXConfigDetail.qml"
        JSL.SPMNG.abortSearch()
        // The module is reached over its serial line only.
        if (JSL.initDataSource({ "vars": JSL.instanceModel(JSL_Selvo.selvoxInputs),
                                 "connection": { "addr": connection ? connection.addr : undefined,
                                                 "port": connection ? connection.port : "",
                                                 "baudrate": connection ? connection.baudrate : 9600,
                                                 "parity": connection ? connection.parity : 2,
                                                 "protocol": "RS485" } }))
            tableModel = JSL_Selvo.dsToListModel(tableModel)
    }

    Connections {
        target: config.comboBoxG11_18
        function onActivated(index) { config.askGroupMode() }
    }
    Connections {
        target: config.msgG11_18
        function onAccepted() { config.answerGroupMode(true) }
        function onRejected() { config.answerGroupMode(false) }
    }
    Connections {
        target: config.saveButton
        function onClicked() {
            config.onApply()
            JSL_Selvo.writeToFile(JSL_Selvo.endSyncFile)
        }
    }
    Connections {
        target: config.loadButton
        function onClicked() {
            // What the user set and the file does not name stays, also when he cancels.
            config.onApply()
            JSL_Selvo.readFromFile(JSL_Selvo.endSyncFile)
            config.onActivated()
        }
    }
    Instantiator {
        model: config.typeBoxes.length
        delegate: Connections {
            required property int index
            target: config.typeBoxes[index]
            function onActivated(choice) { config.setType(Math.floor(index / 8) + 1, index % 8 + 1, choice) }
        }
    }
}
