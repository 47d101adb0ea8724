import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL
import "datasource.js" as JSL_Pelna
import "qrc:/savereport.js" as SaveReport

ParametersForm {
    id: page

    property var connection: ({})
    property var parameters: ({})
    property string configFilePath: ""
    // The rest of what the project page hands over; the table does not use it.
    property var settings
    property string binfile: ""
    property bool resetEEPROM: false
    property bool needPairing: false
    property bool lock: false
    // Given by the opener; the page has no target of its own.
    property string forwardUrl: ""
    property var config
    property ListModel tableModel: ListModel {
        // Yes/no rows hold a bool in "val", the others a number.
        dynamicRoles: true
    }
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: true
    property bool forwardReplace: true
    property bool forwardHome: true
    // Tests set it to "android" to see the mobile variant.
    property string platformOs: Qt.platform.os
    property int editIndex: -1
    property bool descriptionUnreadable: false
    property string descriptionError: ""

    function rowType(variable) {
        var t = variable.dataType
        if (t === 1)
            return 0
        if (t === 38 || t === 6)
            return 2
        return variable.hasProperty("enumeration") ? 3 : 1
    }

    function enumEntries(row) {
        var e = row.enumeration
        if (e === undefined || e === null)
            return []
        if (Array.isArray(e))
            return e
        var list = []
        for (var i = 0; i < e.count; i++)
            list.push(e.get(i))
        return list
    }

    function parameterRow(variable) {
        var type = rowType(variable)
        var range = variable.getRangeValue()
        var row = {
            "name": variable.objectName,
            "val": type === 0 ? Boolean(variable.value) : Number(variable.value),
            "type": type,
            "comment": variable.hasProperty("description") ? String(variable.getProperty("description")) : "",
            "min": range.min,
            "max": range.max,
            "decimal": range.decimal,
            "hasgroup": false
        }
        if (variable.hasProperty("enumeration"))
            row.enumeration = variable.getProperty("enumeration")
        return row
    }

    function dsToListModel(model) {
        model.clear()
        var group = ""
        var vars = DATA.varList
        for (var i = 0; i < vars.length; i++) {
            var v = vars[i]
            var row = parameterRow(v)
            var g = v.hasProperty("group") ? String(v.getProperty("group")) : ""
            if (g.length > 0 && g !== group) {
                model.append({ "name": g, "hasgroup": true })
                group = g
            }
            model.append(row)
        }
    }

    function listModelToDS(model) {
        for (var i = 0; i < model.count; i++) {
            var row = model.get(i)
            if (row.hasgroup)
                continue
            var v = DATA.variable(row.name)
            if (v)
                v.value = row.val
        }
    }

    function getTextParams(row) {
        switch (row.type) {
        case 0:
            return row.val == 0 ? "нет" : "да"
        case 2:
            return Number(row.val).toFixed(row.decimal)
        case 3: {
            var entries = enumEntries(row)
            for (var i = 0; i < entries.length; i++) {
                if (Number(entries[i].value) === row.val)
                    return String(entries[i].text)
            }
            return ""
        }
        default:
            return String(row.val)
        }
    }

    // The number editor's range: the bounds in order, cut to what the type can hold
    // ("Параметр U7" comes with 65535 above 0) and to what a spin box counts.
    function editorBounds(row) {
        var v = DATA.variable(row.name)
        var held = v ? v.holdRange() : { "min": row.min, "max": row.max }
        var cut = function (x) { return Math.min(Math.max(Number(x), -2147483648), 2147483647) }
        var lo = cut(held.min)
        var hi = cut(held.max)
        return { "from": Math.min(lo, hi), "to": Math.max(lo, hi) }
    }

    // `at`: where the press on the row was, in the window, when a press opens the editor.
    function openEditor(index, at) {
        var row = tableModel.get(index)
        if (row.hasgroup)
            return
        listView.currentIndex = index
        editIndex = index
        var opener = at !== undefined ? at : Qt.point(-1000, -1000)
        inputSpinBox.openedAt = opener
        inputBool.openedAt = opener
        inputEnum.openedAt = opener
        switch (row.type) {
        case 1: {
            var b = editorBounds(row)
            spinBox.from = b.from
            spinBox.to = b.to
            // What was refused in an editor cancelled before is no longer in question.
            spinBox.reset(row.val)
            inputSpinBox.varModel = row
            inputSpinBox.open()
            break
        }
        case 0:
            boolTumbler.currentIndex = row.val == 1 ? 0 : 1
            inputBool.varModel = row
            inputBool.open()
            break
        case 3: {
            var entries = enumEntries(row)
            var texts = []
            var at = 0
            var found = false
            for (var i = 0; i < entries.length; i++) {
                texts.push(String(entries[i].text))
                if (!found && entries[i].value === row.val) {
                    at = i
                    found = true
                }
            }
            enumTumbler.model = texts
            enumTumbler.currentIndex = at
            inputEnum.varModel = row
            inputEnum.open()
            break
        }
        default:
            break
        }
    }

    // One exchange at a time: its end is its own, and the window is not closed meanwhile.
    function readFromDevice() {
        JSL.syncUnderWait(DATA, "Чтение настроек из контроллера", endSyncFromDevice, function () {
            DATA.syncFrom("modbus")
        }, "modbus")
    }

    // The link stops the save at the first request the panel refuses, and the user learns
    // what it took.
    function writeToDevice() {
        JSL.writeUnderWait(DATA, "Запись настроек в контроллер", endSyncToDevice)
    }

    function endDeviceExchange(ok, detail) {
        DATA.syncStop("modbus")
        if (ok) {
            // An exchange over TCP ends too fast for the wait page to be seen.
            waitTimer.start()
        } else {
            JSL.showError(detail, true)
        }
    }

    function endSyncFromDevice(ok) {
        endDeviceExchange(ok, "Не удалось прочитать настройки из контроллера")
    }

    function endSyncToDevice(ok) {
        var told = ok ? null : SaveReport.settingsFailure(DATA, true)
        endDeviceExchange(ok, told !== null ? told : "Не удалось записать настройки в контроллер")
    }

    function fileExchange(toFile, text) {
        JSL.syncUnderWait(DATA, text, endSyncFile, function () {
            if (toFile)
                DATA.syncTo("file")
            else
                DATA.syncFrom("file")
        }, "file")
    }

    function writeToFile() {
        fileExchange(true, "Запись настроек в файл")
    }

    function readFromFile() {
        fileExchange(false, "Чтение настроек из файла")
    }

    function endSyncFile(ok) {
        JSL.endFileTransfer(DATA, ok)
    }

    function onApply() {
        listModelToDS(tableModel)
    }

    function onForward() {
        return false
    }

    function onActivated(direction) {
        if (!direction) {
            dsToListModel(tableModel)
            return
        }
        // Slots another page set filled would answer for this one (closing asks to save).
        if (typeof JSL.clearHooks === "function")
            JSL.clearHooks()
        DATA.clear()
        if (descriptionUnreadable) {
            JSL.showError(descriptionError, false,
                          { heading: function () { return qsTranslate("Parameters", "Ошибка чтения файла") } })
            return
        }
        if (!config || !Array.isArray(config.data))
            return
        if (JSL.initDataSource({ "vars": config, "connection": connection, "parameters": parameters }))
            dsToListModel(tableModel)
        cpiw.open()
    }

    mobile: platformOs === "android"

    Component.onCompleted: {
        if (configFilePath.length === 0) {
            config = JSL_Pelna.pelno
            return
        }
        FILEIO.setPath(configFilePath)
        var text = FILEIO.readAll()
        if (text.length === 0) {
            descriptionUnreadable = true
            descriptionError = FILEIO.lastError()
            return
        }
        try {
            var parsed = JSON.parse(text)
            if (parsed && Array.isArray(parsed.data))
                config = parsed
            else
                console.warn("description file has no data:", configFilePath)
        } catch (e) {
            console.warn("description file is not JSON:", configFilePath, e)
        }
    }

    Timer {
        id: waitTimer
        interval: 1000
        onTriggered: JSL.ui.previos()
    }

    listView.model: tableModel
    listView.delegate: ItemDelegate {
        width: ListView.view.width
        height: model.hasgroup ? 40 : 34
        highlighted: false
        font.bold: model.hasgroup
        font.pointSize: model.hasgroup ? 12 : 10
        text: model.hasgroup ? model.name : model.name + " : " + page.getTextParams(model)
        onClicked: page.openEditor(index, mapToItem(null, pressX, pressY))
    }

    buttonSaveFile.onClicked: {
        onApply()
        writeToFile()
    }
    buttonReadFile.onClicked: {
        // What the user set and the file does not name stays, also when he cancels.
        onApply()
        readFromFile()
        dsToListModel(tableModel)
    }
    buttonSaveDevice.onClicked: {
        onApply()
        writeToDevice()
    }
    buttonReadDevice.onClicked: {
        readFromDevice()
        dsToListModel(tableModel)
    }

    spinOk.onClicked: {
        // A typed number counts even when Enter was not pressed; one the box refuses keeps
        // the editor open with its reason, and the box takes back the focus with the text
        // as typed, so that a correction goes where the user looks.
        if (!spinBox.commit()) {
            spinBox.contentItem.forceActiveFocus()
            return
        }
        tableModel.setProperty(editIndex, "val", spinBox.value)
        inputSpinBox.close()
    }
    spinCancel.onClicked: inputSpinBox.close()
    boolOk.onClicked: {
        tableModel.setProperty(editIndex, "val", boolTumbler.currentIndex === 0)
        inputBool.close()
    }
    boolCancel.onClicked: inputBool.close()
    enumOk.onClicked: {
        var entries = enumEntries(tableModel.get(editIndex))
        if (enumTumbler.currentIndex >= 0 && enumTumbler.currentIndex < entries.length)
            tableModel.setProperty(editIndex, "val", entries[enumTumbler.currentIndex].value)
        inputEnum.close()
    }
    enumCancel.onClicked: inputEnum.close()
    cpiwYes.onClicked: {
        cpiw.close()
        readFromDevice()
    }
    cpiwNo.onClicked: cpiw.close()
}
