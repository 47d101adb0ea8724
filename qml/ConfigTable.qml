import QtQuick
import "logic.js" as JSL
import "Components/entries.js" as Entries
import "savereport.js" as SaveReport

// The generic parameter table: a data description file turned into DATA's variables,
// bound to the identified controller and shown one row each under group headings.
ConfigTableForm {
    id: page

    // A line for every row at every opening: a category of its own, to be turned off apart.
    LoggingCategory {
        id: rowsLog
        name: "quorvel.table.rows"
    }

    property var connection
    property var settings
    property var parameters
    property string configFilePath
    property string currentUrl: "qrc:/ConfigTable.qml"

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Новый поиск >>>")
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool forwardHome: true
    property bool forwardVisible: true

    readonly property ListModel tableModel: ListModel {}

    // Editor kinds by data type: check box, spin box, decimal text field.
    readonly property int checkBoxKind: 0
    readonly property int spinBoxKind: 1
    readonly property int decimalKind: 2

    function editorKind(dataType) {
        if (dataType === 1)
            return checkBoxKind
        if (dataType === 38 || dataType === 6)
            return decimalKind
        return spinBoxKind
    }

    // Source names are case-blind in DATA, so "Modbus" is the Modbus source too.
    function sourceKeys(source, name) {
        return Object.keys(source).filter(function (key) { return key.toLowerCase() === name })
    }

    function prepareVariable(variable) {
        if (variable === null || typeof variable !== "object" || Array.isArray(variable))
            return
        if (variable.source === undefined || variable.source === null || typeof variable.source !== "object")
            variable.source = {}
        var source = variable.source
        sourceKeys(source, "modbus").forEach(function (key) {
            var modbus = source[key]
            if (modbus === null || typeof modbus !== "object")
                return
            modbus.address = page.connection ? page.connection.addr : undefined
            // Read once per request, never polled.
            modbus.period = 0
        })
        sourceKeys(source, "file").forEach(function (key) { delete source[key] })
        source.File = { "path": "" }
    }

    function instanceModel() {
        FILEIO.setPath(configFilePath)
        var text = FILEIO.readAll()
        if (text === "") {
            JSL.showError(FILEIO.lastError(), false, { heading: qsTr("Ошибка чтения файла") })
            return
        }
        var description
        try {
            description = JSON.parse(text)
            if (description === null || typeof description !== "object" || !Array.isArray(description.data))
                throw new Error("\"data\" is not an array")
        } catch (e) {
            var reason = e.message !== undefined ? e.message : String(e)
            console.log(qsTr("Ошибка разбора файла %1. %2").arg(configFilePath).arg(reason))
            JSL.showError(qsTr("Ошибка формата файла конфигурации %1. %2").arg(configFilePath).arg(reason), false)
            return
        }
        description.data.forEach(prepareVariable)
        if (!DATA.loadFromObj(description))
            return
        console.log("Data source loaded from object")
        var modbus = DATA.getTransport("modbus")
        if (!modbus || !connection)
            return
        if (connection.protocol === "RS485") {
            modbus.port = connection.port
            modbus.baudrate = connection.baudrate
            modbus.parity = connection.parity
        } else {
            modbus.devIP = connection.devIP
        }
    }

    function dsToListModel(model) {
        model.clear()
        var group = ""
        var list = DATA.varList
        for (var i = 0; i < list.length; ++i) {
            var variable = list[i]
            var value = variable.value
            console.log(rowsLog, "dsToListModel " + variable.objectName + "  " + typeof value)
            var variableGroup = variable.getProperty("group")
            if (variableGroup !== undefined && variableGroup !== null && variableGroup !== "" && variableGroup !== group) {
                group = String(variableGroup)
                model.append({ name: group, val: 0, type: -1, comment: "", min: 0, max: 0, decimal: 0,
                               hasgroup: true, typed: "", typedReason: "" })
            }
            var range = variable.getRangeValue()
            // The editors offer no number the variable cannot hold: it would be written as another.
            var bounds = variable.holdRange()
            var comment = variable.getProperty("description")
            model.append({
                name: variable.objectName,
                val: Number(value),
                type: editorKind(variable.dataType),
                comment: comment === undefined || comment === null ? "" : String(comment),
                min: Number(bounds.min),
                max: Number(bounds.max),
                decimal: Number(range.decimal),
                hasgroup: false,
                // What the row's editor refused, kept with the row while the list has let the
                // editor go (scrolled far away): built again, it refuses it again.
                typed: "",
                typedReason: ""
            })
        }
    }

    function keepRefused(row, refused, text, reason) {
        row.typed = refused ? String(text) : ""
        row.typedReason = refused ? reason : ""
    }

    // Entries refused in rows the list has not built now, for entries.js: each shows its
    // row and gives its editor.
    function entriesOutOfSight() {
        var found = []
        for (var i = 0; i < tableModel.count; ++i) {
            var row = tableModel.get(i)
            if (row.hasgroup || row.typed === "" || listView.itemAtIndex(i) !== null)
                continue
            found.push({ "name": row.name, "text": row.typed, "reason": row.typedReason, "show": showEditor.bind(null, i) })
        }
        return found
    }

    function showEditor(index) {
        listView.positionViewAtIndex(index, ListView.Center)
        return editorAt(index)
    }

    function editorAt(index) {
        var row = listView.itemAtIndex(index)
        var cells = row && row.item ? row.item.children : []
        for (var i = 0; i < cells.length; ++i) {
            if (cells[i] instanceof Loader)
                return cells[i].item
        }
        return null
    }

    // Tab or Shift+Tab (`event`) in the row at `index`: the list adds the rows it builds
    // after the others, and the window's order of them then jumped about and left the
    // table half-way. The next row's editor takes the focus, built first if need be; past
    // the last row or above the first the focus leaves the table.
    function stepEditor(index, event) {
        var step = event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) ? -1 : 1
        for (var i = index + step; i >= 0 && i < tableModel.count; i += step) {
            if (tableModel.get(i).hasgroup)
                continue
            listView.positionViewAtIndex(i, ListView.Contain)
            var editor = editorAt(i)
            if (editor) {
                editor.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return true
            }
        }
        var next = listView
        for (var left = 10000; next && within(next, listView); --left) {
            next = left > 0 ? next.nextItemInFocusChain(step > 0) : null
            if (next === listView)
                next = null
        }
        if (!next)
            return false
        next.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }

    function within(item, ancestor) {
        for (var p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    function listModelToDS(model) {
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i)
            if (row.hasgroup)
                continue
            var variable = DATA.variable(row.name)
            if (variable)
                variable.value = row.val
        }
    }

    function onApply() {
        listModelToDS(tableModel)
    }

    function onActivated(direction) {
        if (direction === true) {
            DATA.clear()
            instanceModel()
        }
        dsToListModel(tableModel)
    }

    function onForward() {
        console.log("ConfigTableForm onForward()")
        return false
    }

    // A description without Modbus variables has no Modbus link: nothing would end the wait.
    function hasModbus() {
        return !!DATA.getTransport("modbus")
    }

    function writeToDevice() {
        if (!hasModbus()) {
            JSL.showError("Не удалось записать настройки в контроллер", false)
            return
        }
        JSL.writeUnderWait(DATA, "Запись настроек в контроллер", endSyncToDevice)
    }

    function readFromDevice() {
        if (!hasModbus()) {
            JSL.showError("Не удалось прочитать настройки из контроллера", false)
            return
        }
        JSL.syncUnderWait(DATA, "Чтение настроек из контроллера", endSyncFromDevice, function () {
            DATA.syncFrom("modbus")
        }, "modbus")
        dsToListModel(tableModel)
    }

    function endDeviceSync(ok, detail) {
        DATA.syncStop("modbus")
        if (ok)
            JSL.ui.previos()
        else
            JSL.showError(detail, true)
    }

    // The link stops the save at the first request the controller refuses; the error says
    // what it took, by the groups of the table.
    function endSyncToDevice(ok) {
        var told = ok ? null : SaveReport.settingsFailure(DATA, true)
        endDeviceSync(ok, told !== null ? told : "Не удалось записать настройки в контроллер")
    }

    function endSyncFromDevice(ok) {
        endDeviceSync(ok, "Не удалось прочитать настройки из контроллера")
    }

    // Without variables there is no file link either, and so no end to wait for.
    function startFileSync(toFile, text) {
        if (!DATA.getTransport("file"))
            return false
        JSL.syncUnderWait(DATA, text, endSyncFile, function () {
            if (toFile)
                DATA.syncTo("file")
            else
                DATA.syncFrom("file")
        }, "file")
        return true
    }

    function writeToFile() {
        startFileSync(true, "Запись настроек в файл")
    }

    function readFromFile() {
        if (startFileSync(false, "Чтение настроек из файла"))
            dsToListModel(tableModel)
    }

    function endSyncFile(ok) {
        JSL.endFileTransfer(DATA, ok)
    }

    title: qsTr("Конфигурирование")
    listView.model: tableModel

    // An entry a field refuses holds the saves until mended.
    saveFileButton.onClicked: {
        if (Entries.heldBack(page))
            return
        onApply()
        writeToFile()
    }
    readFileButton.onClicked: {
        // What the user set and the file does not name stays, also when he cancels.
        onApply()
        readFromFile()
    }
    saveDeviceButton.onClicked: {
        if (Entries.heldBack(page))
            return
        onApply()
        writeToDevice()
    }
    readDeviceButton.onClicked: readFromDevice()

    Component.onCompleted: forwardUrl = "qrc:/ConfigDevSearch.qml"
}
