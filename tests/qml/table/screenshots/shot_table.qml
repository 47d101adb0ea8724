import QtQuick
import QtTest
import Quorvel 1.0
import "qrc:/logic.js" as JSL

// The parameter table and the DUI host page in the main window, in both languages.
Item {
    width: 100
    height: 100

    TestCase {
        id: testCase
        name: "ShotTable"
        when: windowShown

        property var window: null

        function settle() {
            tryCompare(JSL.ui.nav, "busy", false)
            // A window at rest draws no frame of its own: ask for one.
            window.contentItem.Window.window.update()
            waitForRendering(window.contentItem)
        }

        // The window goes with its pages before anything else runs: deleted later, it went
        // inside the next round's waits, its pages' ends meeting the new window and link.
        function dropWindow() {
            var old = window
            window = null
            WINDOWS.drop(old)
        }

        // The window reads a new size at once; its content takes it when the display answers.
        function resize(w, h) {
            window.width = w
            window.height = h
            PICTURES.waitForSize(window, w, h)
        }

        // The DUI host page speaks Russian in every language; the window shows its title and caption.
        function save(name) {
            settle()
            PICTURES.take(window.contentItem, name,
                          name.indexOf("constructor") === 0 ? ["Конфигурирование", "Закрыть"] : [])
        }

        function description() {
            var data = []
            var types = ["ushort", "float", "bool", "int", "double"]
            for (var i = 0; i < 14; ++i) {
                data.push({ "name": "param" + i, "group": i < 6 ? "Основные" : "Дополнительные",
                            "type": types[i % types.length], "value": i % types.length === 2 ? 1 : i * 1.5,
                            "min": 0, "max": 1000, "decimal": 2,
                            "description": i % 3 === 0 ? "Параметр номер " + i + " с пояснением подлиннее, в несколько слов" : "",
                            "source": { "modbus": { "register": 100 + 2 * i, "period": 1000 } } })
            }
            return { "data": data }
        }

        function dui() {
            return JSON.stringify({ "hmi": { "-2": {
                "data": [{ "name": "m1", "group": "Main1", "type": "ushort", "value": 9600,
                           "source": { "modbus": { "register": 20, "period": 0 } } },
                         { "name": "m2", "group": "Main1", "type": "bool", "value": 1,
                           "source": { "modbus": { "register": 21, "period": 0 } } }],
                "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки", "content": [
                    { "type": "control", "subtype": "title", "properties": { "caption": "Связь" } },
                    { "type": "control", "subtype": "field", "properties": { "caption": "Скорость обмена", "variable": "m1" } },
                    { "type": "control", "subtype": "check", "properties": { "caption": "Контроль чётности", "variable": "m2" } },
                    { "type": "control", "subtype": "multilinetext", "properties": { "text": "Изменения вступают в силу после перезапуска устройства." } }
                ] } } }
            } } })
        }

        function shoot(lang) {
            INFO.applayTranslator(lang)
            window = Qt.createComponent("qrc:/main.qml").createObject(null, { width: 800, height: 600 })
            // The program's default size.
            resize(800, 600)
            settle()
            var path = TOOLS.tempPath("shot.json")
            verify(TOOLS.writeFile(path, JSON.stringify(description())))
            var connection = { "addr": 1, "port": "ttyQ0", "baudrate": 9600, "parity": 2, "protocol": "RS485" }
            JSL.ui.forward({ url: "qrc:/ConfigTable.qml", replace: false,
                             params: { "configFilePath": path, "connection": connection } })
            save("configtable_" + lang)
            // Values the editors refuse, one row above the other: each reason under its editor.
            var table = JSL.ui.nav.currentItem
            var editors = []
            for (var r = 1; r <= 3; ++r) {
                table.listView.positionViewAtIndex(r, ListView.Contain)
                var row = table.listView.itemAtIndex(r)
                editors.push(findChild(row, "spinEditor") || findChild(row, "decimalEditor"))
            }
            editors[0].contentItem.text = "1e9"
            editors[0].commit()
            editors[1].text = "2,555"
            editors[1].finish()
            table.listView.positionViewAtBeginning()
            save("configtable_refused_" + lang)
            // The focus back in a refused value: its text selected, for a correction to replace.
            window.requestActivate()
            tryVerify(function() { return window.active })
            editors[1].forceActiveFocus()
            tryCompare(editors[1], "selectedText", "2,555")
            save("configtable_refused_selected_" + lang)
            editors[0].reset(0)
            editors[1].text = "1.50"
            editors[1].finish()
            // The button row after the window grew and shrank back, and after a language switch
            // on the open page: it wraps as a page opened so does.
            resize(1280, 800)
            settle()
            resize(800, 600)
            save("configtable_shrunk_" + lang)
            var other = lang === "ru" ? "en" : "ru"
            INFO.applayTranslator(other)
            save("configtable_switched_" + lang + "_" + other)
            INFO.applayTranslator(lang)
            // As far as a flick goes: the last row above the horizontal scroll bar.
            var list = JSL.ui.nav.currentItem.listView
            list.positionViewAtEnd()
            list.contentY = list.originY + list.contentHeight + list.bottomMargin - list.height
            save("configtable_end_" + lang)
            // A save that fails: the error page with the file's own reason.
            TOOLS.fileAnswer = TOOLS.tempPath("no-such-folder") + "/values.vcfg"
            JSL.ui.nav.currentItem.onApply()
            JSL.ui.nav.currentItem.writeToFile()
            save("configtable_saveerror_" + lang)
            TOOLS.fileAnswer = ""
            JSL.ui.previos()
            settle()
            JSL.ui.previos()

            DEVICE.dataSource = DATA
            JSL.ui.forward({ url: "qrc:/Constructor.qml", replace: false,
                             params: { "configFile": dui(), "device": DEVICE, "showPreloads": false,
                                       "isConstructor": false, "start": "screen", "entropy": 16,
                                       "connection": connection } })
            var app = JSL.ui.nav.currentItem
            app.toast.show("Таймаут блокировки приложения")
            tryCompare(app.toast, "opacity", 1)
            save("constructor_" + lang)
            app.toast.hide()
            tryCompare(app.toast, "visible", false)
            app.stack.currentItem.lock.show("Подождите, идет загрузка переменных из устройства")
            save("constructor_lock_" + lang)
            app.stack.currentItem.lock.hide()
            // The script guard stopped the description's script: the host says so, in the
            // user's language.
            ScriptGuard.stopped(ScriptGuard.TimeStop, 1500, "DUITask probe step 0")
            tryCompare(app.toast, "opacity", 1)
            save("constructor_stopped_" + lang)
            app.toast.hide()
            tryCompare(app.toast, "visible", false)
            // Its runs together held more than half of the program's time: the longest of the
            // guard's words.
            ScriptGuard.stopped(ScriptGuard.ShareStop, 10, "function at line 1")
            tryCompare(app.toast, "opacity", 1)
            save("constructor_heldback_" + lang)
            app.toast.hide()
            tryCompare(app.toast, "visible", false)
            ScriptGuard.stopped(ScriptGuard.MemoryStop, 256, "DUITask probe step 0")
            tryCompare(app.toast, "opacity", 1)
            save("constructor_memory_" + lang)
            app.toast.hide()
            tryCompare(app.toast, "visible", false)
            // A value of the screen sent with no word of the device: the screen names it, in
            // Russian in every language.
            DEVICE.hmiWriteFailed("m1", "Скорость обмена", "Request timeout.", true)
            tryCompare(app.toast, "opacity", 1)
            save("constructor_unconfirmed_" + lang)
            app.toast.hide()
            tryCompare(app.toast, "visible", false)
            JSL.ui.previos()
            settle()
            // A value set on the host's screen that the device refused once the host was
            // closed: the main window tells it on the page the user is on.
            DEVICE.hmiWriteFailed("m1", "Скорость обмена", "Modbus Exception Response.3", false)
            var toast = null
            for (var i = 0; i < window.contentItem.data.length; ++i) {
                if (window.contentItem.data[i].objectName === "toast")
                    toast = window.contentItem.data[i]
            }
            verify(toast)
            tryCompare(toast, "opened", true)
            settle()
            PICTURES.take(toast.contentItem.parent, "writefailed_" + lang)
            toast.close()
            tryCompare(toast, "opened", false)
            // One the device may have taken without a word.
            DEVICE.hmiWriteFailed("m1", "Скорость обмена", "Request timeout.", true)
            tryCompare(toast, "opened", true)
            settle()
            PICTURES.take(toast.contentItem.parent, "writeunconfirmed_" + lang)
            toast.close()
            dropWindow()
            DATA.clear()
        }

        // Saves the simulated device leaves unanswered half way, over the real Modbus link:
        // the parameter table names what it took by groups, the DUI screen by registers.
        function shootPartial(lang) {
            INFO.applayTranslator(lang)
            verify(LINK.start())
            LINK.useModbus()
            verify(LINK.clear())
            window = Qt.createComponent("qrc:/main.qml").createObject(null, { width: 800, height: 600 })
            resize(800, 600)
            settle()
            var data = []
            for (var i = 0; i < 16; ++i) {
                data.push({ "name": "a" + i, "group": "Основные", "type": "ushort", "value": i,
                            "source": { "modbus": { "register": 100 + i } } })
                data.push({ "name": "b" + i, "group": "Дополнительные", "type": "ushort", "value": i,
                            "source": { "modbus": { "register": 116 + i } } })
            }
            data.push({ "name": "c0", "group": "Сервисные", "type": "ushort", "value": 1,
                        "source": { "modbus": { "register": 132 } } })
            var path = TOOLS.tempPath("partial.json")
            verify(TOOLS.writeFile(path, JSON.stringify({ "data": data })))
            var connection = { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" }
            JSL.ui.forward({ url: "qrc:/ConfigTable.qml", replace: false,
                             params: { "configFilePath": path, "connection": connection } })
            settle()
            verify(LINK.fault({ "kind": "silence", "prefix": "100074" }))
            JSL.ui.nav.currentItem.writeToDevice()
            tryVerify(function() { return String(JSL.ui.nav.currentItem).indexOf("ErrorMsg") === 0 }, 10000)
            save("configtable_partial_" + lang)
            JSL.ui.previos()
            settle()
            JSL.ui.previos()
            settle()

            // Groups of ten over requests of sixteen: the one left unanswered takes parts of
            // two groups, each told by its parameters. At the program's size and at full HD.
            var forty = []
            for (var r = 100; r < 140; ++r)
                forty.push({ "name": "p" + r, "group": "Группа " + (Math.floor((r - 100) / 10) + 1), "type": "ushort",
                             "value": r, "source": { "modbus": { "register": r } } })
            var fortyPath = TOOLS.tempPath("forty.json")
            verify(TOOLS.writeFile(fortyPath, JSON.stringify({ "data": forty })))
            JSL.ui.forward({ url: "qrc:/ConfigTable.qml", replace: false,
                             params: { "configFilePath": fortyPath, "connection": connection } })
            settle()
            for (var size of [[800, 600], [1918, 1046]]) {
                resize(size[0], size[1])
                settle()
                verify(LINK.fault({ "kind": "silence", "prefix": "100074" }))
                JSL.ui.nav.currentItem.writeToDevice()
                tryVerify(function() { return String(JSL.ui.nav.currentItem).indexOf("ErrorMsg") === 0 }, 10000)
                settle()
                // The groups' and parameters' own names stay as the file has them.
                PICTURES.take(window.contentItem, "configtable_partly_" + size[0] + "_" + lang,
                              ["Группа 1", "Группа 2", "Группа 3", "Группа 4"])
                JSL.ui.previos()
                settle()
            }
            resize(800, 600)
            JSL.ui.previos()
            settle()

            // A hundred and twenty parameters with long names, refused at the fifth request:
            // fifty-six not written, sixteen of them named, the advice in sight above the bar.
            var longParams = []
            for (var n = 1; n <= 120; ++n)
                longParams.push({ "name": "Уставка температуры подачи контура " + n, "group": "Группа " + (n <= 60 ? 1 : 2),
                            "type": "ushort", "value": n, "source": { "modbus": { "register": 99 + n } } })
            var longPath = TOOLS.tempPath("long.json")
            verify(TOOLS.writeFile(longPath, JSON.stringify({ "data": longParams })))
            JSL.ui.forward({ url: "qrc:/ConfigTable.qml", replace: false,
                             params: { "configFilePath": longPath, "connection": connection } })
            settle()
            for (size of [[800, 600], [1918, 1046]]) {
                resize(size[0], size[1])
                settle()
                verify(LINK.fault({ "kind": "exception", "code": 4, "prefix": "1000a4" }))
                JSL.ui.nav.currentItem.writeToDevice()
                tryVerify(function() { return String(JSL.ui.nav.currentItem).indexOf("ErrorMsg") === 0 }, 10000)
                settle()
                PICTURES.take(window.contentItem, "configtable_long_" + size[0] + "_" + lang, ["Группа 1", "Группа 2"])
                JSL.ui.previos()
                settle()
            }
            resize(800, 600)
            // A detail longer than the window: the heading at the top, the rest scrolls.
            var lines = []
            for (n = 1; n <= 60; ++n)
                lines.push("Строка " + n)
            JSL.showError(lines.join("\n"), false)
            tryVerify(function() { return String(JSL.ui.nav.currentItem).indexOf("ErrorMsg") === 0 }, 10000)
            save("errormsg_scroll_800_" + lang)
            JSL.ui.previos()
            settle()
            JSL.ui.previos()
            settle()

            var variables = [{ "name": "k", "group": "Main1", "type": "bool", "source": { "modbus": { "register": 1 } } }]
            for (var r = 0; r < 26; ++r)
                variables.push({ "name": "r" + r, "group": "Main1", "type": "ushort", "value": r,
                                 "source": { "modbus": { "register": 2000 + r } } })
            DEVICE.dataSource = DATA
            JSL.ui.forward({ url: "qrc:/Constructor.qml", replace: false,
                             params: { "configFile": JSON.stringify({ "hmi": { "-2": { "data": variables,
                                           "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки",
                                           "content": [{ "type": "control", "subtype": "field",
                                                         "properties": { "caption": "Уставка", "variable": "r0" } }] } } } } } }),
                                       "device": DEVICE, "showPreloads": false, "isConstructor": false,
                                       "start": "screen", "entropy": 16, "connection": connection } })
            var app = JSL.ui.nav.currentItem
            tryVerify(function() { return app.stack.currentItem && app.stack.currentItem.isDuiPage === true })
            settle()
            verify(LINK.fault({ "kind": "silence", "prefix": "1007d0" }))
            app.asyncWriteToDevice(app.stack.currentItem, "")
            tryVerify(function() { return String(JSL.ui.nav.currentItem).indexOf("ErrorMsg") === 0 }, 10000)
            settle()
            PICTURES.take(window.contentItem, "constructor_partial_" + lang, ["Внимание", "Ошибка", "<<< Назад"])
            dropWindow()
            DATA.clear()
            LINK.useRecorder()
        }

        function test_shots() {
            shoot("ru")
            shoot("en")
            shootPartial("ru")
            shootPartial("en")
            INFO.applayTranslator("ru")
        }
    }
}
