import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// Device read and write through the library: the wait page, the error page and the
// hook slots, with the real DATA signalling the end of a synchronisation of its Modbus
// link, which the test gives.
MainWindowCase {
    id: testCase
    name: "DeviceSync"

    property var order: []

    Component {
        id: timerComponent
        Timer { interval: 1; property int starts: 0; function start() { starts += 1 } }
    }

    function test_read_data() {
        return [
            { tag: "ok, no hooks", ok: true, hooks: false, timer: false,
              stack: ["qrc:/Home.qml", "below"], order: [] },
            { tag: "ok, hooks in order", ok: true, hooks: true, timer: false,
              stack: ["qrc:/Home.qml", "below"], order: ["hash", "update"] },
            { tag: "failed replaces the page below", ok: false, hooks: true, timer: false,
              stack: ["qrc:/Home.qml", "ErrorMsg"], order: [] },
            { tag: "ok with a wait timer keeps the wait page", ok: true, hooks: false, timer: true,
              stack: ["qrc:/Home.qml", "below", "WaitMsg"], order: [] }
        ]
    }

    function test_read(data) {
        order = []
        loadModbusGroup()
        pushPage("ActivationPage.qml", { currentUrl: "below" })
        if (data.hooks) {
            JSL.calcDeviceHash = function () { testCase.order = testCase.order.concat(["hash"]) }
            JSL.updateData = function () {
                compare(urls().length, 2, "the wait page is gone first")
                testCase.order = testCase.order.concat(["update"])
            }
        }
        var timer = null
        if (data.timer) {
            timer = timerComponent.createObject(testCase)
            JSL.waitTimer = timer
        }
        JSL.readFromDevice(["g"])
        waitStill()
        compare(stack.currentItem.text, "Чтение настроек из контроллера")
        DATA.syncEnd(data.ok)
        waitStill()
        compare(urls(), data.stack)
        compare(order, data.order)
        if (timer) {
            compare(timer.starts, 1)
            timer.destroy()
        }
        if (!data.ok) {
            compare(stack.currentItem.msgDetail, "Не удалось выполнить чтение из устройства")
            compare(stack.currentItem.previosCaption, "<<< Назад")
            compare(stack.currentItem.title, "Внимание")
        }
        // The handler left with the first end.
        DATA.syncEnd(true)
        compare(order, data.order)
    }

    function test_write_data() {
        return [
            { tag: "ok", ok: true, stack: ["qrc:/Home.qml", "below"], hashes: 1 },
            { tag: "failed replaces the wait page", ok: false, stack: ["qrc:/Home.qml", "below", "ErrorMsg"], hashes: 0 }
        ]
    }

    function test_write(data) {
        var hashes = 0
        loadModbusGroup()
        pushPage("ActivationPage.qml", { currentUrl: "below" })
        JSL.calcDeviceHash = function () { hashes += 1 }
        JSL.writeToDevice(["g"])
        waitStill()
        compare(stack.currentItem.text, "Запись настроек в контроллер")
        DATA.syncEnd(data.ok)
        waitStill()
        compare(urls(), data.stack)
        compare(hashes, data.hashes)
        if (!data.ok)
            compare(stack.currentItem.msgDetail, "Не удалось записать настройки в контроллер")
    }

    function test_write_with_own_end() {
        loadModbusGroup()
        var ends = []
        var handler = function (ok) { ends.push(ok) }
        JSL.writeToDevice(["g"], handler)
        waitStill()
        DATA.syncEnd(true)
        compare(ends, [true])
        compare(urls(), ["qrc:/Home.qml", "WaitMsg"], "the caller leaves the wait page itself")
        DATA.syncEnd.disconnect(handler)
    }

    // A timer left behind by a page set that is gone must not strand the wait page.
    function test_read_with_destroyed_timer() {
        loadModbusGroup()
        var timer = timerComponent.createObject(testCase)
        JSL.waitTimer = timer
        timer.destroy()
        wait(0)
        JSL.readFromDevice(["g"])
        waitStill()
        DATA.syncEnd(true)
        waitStill()
        compare(urls(), ["qrc:/Home.qml"])
    }
}
