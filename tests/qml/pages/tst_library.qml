import QtQuick
import QtTest
import "qrc:/logic.js" as JSL
import "qrc:/devices.js" as DEVICES

// The page library and the device table.
MainWindowCase {
    name: "Library"

    function test_quoteTrim_data() {
        return [
            { tag: "quoted", input: "\"abc\"", expected: "abc" },
            { tag: "empty", input: "", expected: "" },
            { tag: "leading only", input: "\"abc", expected: "\"abc" },
            { tag: "trailing only", input: "abc\"", expected: "abc\"" },
            { tag: "single quote mark", input: "\"", expected: "\"" },
            { tag: "two quote marks", input: "\"\"", expected: "" }
        ]
    }

    function test_quoteTrim(data) {
        compare(JSL.quoteTrim(data.input), data.expected)
    }

    // The paths the settings page and the project page take from their file dialogs.
    function test_localPath_data() {
        return [
            { tag: "drive letter", url: "file:///C:/keys/a.keybin", path: "C:/keys/a.keybin" },
            { tag: "unix", url: "file:///home/u/p.bin", path: "/home/u/p.bin" },
            { tag: "plain", url: "/tmp/a.keybin", path: "/tmp/a.keybin" },
            { tag: "url object", url: Qt.resolvedUrl("file:///C:/work/p.bin"), path: "C:/work/p.bin" }
        ]
    }

    function test_localPath(data) {
        compare(JSL.localPath(data.url), data.path)
    }

    function test_showError_data() {
        return [
            { tag: "defaults", texts: undefined, replace: undefined, depth: 1,
              title: "Внимание", heading: "Ошибка", previos: "<<< Назад" },
            { tag: "over the page", texts: {}, replace: false, depth: 2,
              title: "Внимание", heading: "Ошибка", previos: "<<< Назад" },
            { tag: "own texts", texts: { title: "T", heading: "H", previos: "<<< P" }, replace: true, depth: 1,
              title: "T", heading: "H", previos: "<<< P" }
        ]
    }

    function test_showError(data) {
        compare(stack.depth, 1)
        JSL.showError("D", data.replace, data.texts)
        waitStill()
        compare(stack.depth, data.depth)
        var top = stack.currentItem
        verify(String(top).indexOf("ErrorMsg") === 0, String(top))
        compare([top.title, top.msgTitle, top.msgDetail, top.previosCaption],
                [data.title, data.heading, "D", data.previos])
    }

    // The end is listened for before the exchange starts: an end within the call reaches
    // the handler, with the wait page already over the stack.
    function test_syncUnderWait() {
        var heard = []
        var end = function (ok) { heard.push([ok, String(stack.currentItem).indexOf("WaitMsg") === 0]) }
        JSL.syncUnderWait(DATA, "Подождите", end, function () {
            DATA.syncEnd(true)
        })
        waitStill()
        compare(heard, [[true, true]])
        compare(stack.depth, 2)
        compare(stack.currentItem.text, "Подождите")
        verify(!JSL.exchangeBusy())
    }

    function test_actualVersion_data() {
        var vesko = DEVICES.devices[4610]          // firmware "2.10", project "4.0"
        var pelno = { actualVersionFW: "5.95", actualGUID: "c21d14c83c564a8b950e0bb5e78bec97", actualVersionSW: "4.12" }
        var guid = "c21d14c83c564a8b950e0bb5e78bec97"
        return [
            { tag: "fw older", dev: vesko, ver: 2, build: 9, fw: false, allowed: true },
            { tag: "fw equal", dev: vesko, ver: 2, build: 10, fw: true, allowed: true },
            { tag: "fw newer", dev: vesko, ver: 2, build: 11, fw: true, allowed: false },
            { tag: "fw major only", dev: { actualVersionFW: "3" }, ver: 3, build: 0, fw: true, allowed: true },
            { tag: "fw 3.9 vs 3.10", dev: { actualVersionFW: "3.9" }, ver: 3, build: 10, fw: true, allowed: false },
            { tag: "fw absent", dev: { caption: "x" }, ver: 0, build: 0, fw: true, allowed: true },
            { tag: "fw without value (Pelno-03)", dev: DEVICES.devices[12547], ver: 1, build: 0, fw: true, allowed: true },
            { tag: "sw older build", dev: pelno, guid: guid, gv: 4, gb: 11, sw: 2 },
            { tag: "sw current", dev: pelno, guid: guid, gv: 4, gb: 12, sw: 1 },
            { tag: "sw newer build", dev: pelno, guid: guid, gv: 4, gb: 13, sw: 1 },
            { tag: "sw other major", dev: pelno, guid: guid, gv: 3, gb: 12, sw: 3 },
            { tag: "sw other guid", dev: pelno, guid: "00000000000000000000000000000000", gv: 4, gb: 12, sw: 3 },
            { tag: "sw no version", dev: DEVICES.devices[5138], guid: "", gv: 4, gb: 12, sw: 0 },
            { tag: "sw guid only", dev: { actualGUID: guid }, guid: guid, gv: 4, gb: 12, sw: 0 }
        ]
    }

    function test_actualVersion(data) {
        var r = JSL.actualVersion(data.dev, data.ver || 0, data.build || 0, data.guid, data.gv, data.gb)
        if (data.fw !== undefined) {
            compare(r.actualFW, data.fw)
            compare(r.updateAllowedFW, data.allowed)
        }
        if (data.sw !== undefined)
            compare(r.actualSW, data.sw)
    }

    function test_getArray_data() {
        return [
            { tag: "one group", groups: ["A"], names: ["a1", "a2"] },
            { tag: "repeated group", groups: ["A", "A"], names: ["a1", "a1", "a2", "a2"] },
            { tag: "two groups keep data order", groups: ["B", "A"], names: ["a1", "b1", "a2"] },
            { tag: "no match", groups: ["C"], names: [] }
        ]
    }

    function test_getArray(data) {
        var model = JSL.instanceModel({ data: [
            { name: "a1", group: "A" }, { name: "b1", group: "B" }, { name: "a2", group: "A" }
        ] })
        compare(model.getArray(data.groups).map(function (e) { return e.name }), data.names)
    }

    function test_instanceModel_copies() {
        var source = { data: [{ name: "a1", group: "A", f: function () {} }] }
        var copy = JSL.instanceModel(source)
        copy.data[0].name = "changed"
        compare(source.data[0].name, "a1")
        compare(copy.data[0].f, undefined)
        compare(JSL.instanceModel({ data: "none" }).getArray(["A"]), [])
        var model = copy.getModel(["A"], stack)
        compare(model.count, 1)
        compare(model.get(0).name, "changed")
        verify(typeof model.modify === "function")
        model.destroy()
    }

    function test_error_data() {
        return [
            { tag: "replace absent", replace: undefined, depth: 2 },
            { tag: "replace true", replace: true, depth: 2 },
            { tag: "replace false", replace: false, depth: 3 },
            { tag: "replace 1", replace: 1, depth: 3 },
            { tag: "replace text", replace: "true", depth: 3 }
        ]
    }

    function test_error(data) {
        var below = pushPage("ActivationPage.qml")
        var params = { title: "T", msgTitle: "M", msgDetail: "D", previos: "<<< B", previosParams: { marker: 5 } }
        if (data.replace !== undefined)
            params.replace = data.replace
        JSL.ui.error(params)
        waitStill()
        compare(stack.depth, data.depth)
        var top = stack.currentItem
        verify(String(top).indexOf("ErrorMsg") === 0, String(top))
        compare(top.title, "T")
        compare(top.msgTitle, "M")
        compare(top.msgDetail, "D")
        compare(top.previosCaption, "<<< B")
        compare(top.previosParams.marker, 5)
    }

    function test_error_defaults() {
        JSL.ui.error({ msgDetail: "only detail", replace: false })
        waitStill()
        var top = stack.currentItem
        compare(top.title, "Внимание.")
        compare(top.previosCaption, "<<< Отмена")
        compare(top.msgTitle, "Заголовок сообщения")
        compare(top.msgDetail, "only detail")
        verify(top.previosVisible)
    }

    function test_error_without_params_activates_top() {
        var page = pushPage("ActivationPage.qml")
        JSL.ui.error()
        compare(stack.depth, 2)
        compare(page.activations, [false])
    }

    function test_forward_data() {
        return [
            { tag: "push", replace: false, depth: 3 },
            { tag: "replace true", replace: true, depth: 2 },
            { tag: "replace 1", replace: 1, depth: 2 },
            { tag: "replace absent", replace: undefined, depth: 3 }
        ]
    }

    function test_forward(data) {
        pushPage("ActivationPage.qml")
        var url = Qt.resolvedUrl("ActivationPage.qml")
        JSL.ui.forward({ url: url, params: { marker: 7 }, replace: data.replace })
        waitStill()
        compare(stack.depth, data.depth)
        compare(stack.currentItem.marker, 7)
        compare(stack.currentItem.activations, [true])
    }

    function test_previos_activates_uncovered_page() {
        var below = pushPage("ActivationPage.qml")
        pushPage("ActivationPage.qml")
        JSL.ui.previos()
        waitStill()
        compare(stack.currentItem, below)
        compare(below.activations, [false])
    }

    function test_searchMethods_data() {
        return [
            { tag: "address 0", address: 0, call: "mbFastSearch" },
            { tag: "address absent", address: undefined, call: "mbFastSearch" },
            { tag: "address 248", address: 248, call: "mbFastSearch" },
            { tag: "address 1", address: 1, call: "mbReadDeviceInfo" },
            { tag: "address 247", address: 247, call: "mbReadDeviceInfo" }
        ]
    }

    function test_searchMethods(data) {
        var found = []
        var progress = []
        var page = pushPage("ActivationPage.qml")
        var params = { port: "COM3", speed: 9600, parity: 2, abort: page.leaving,
                       callback: function (r) { found.push(r) },
                       delegate: function (r) { progress.push(r) } }
        if (data.address !== undefined)
            params.address = data.address
        JSL.searchMethods["COM"](params)
        var calls = SPMNG.calls
        compare(calls[0].name, "resetCallbacks")
        compare(calls[1].name, data.call)
        compare(calls[1].args.slice(0, 3), ["COM3", 9600, 2])
        if (data.call === "mbReadDeviceInfo")
            compare(calls[1].args[3], data.address)
        SPMNG.foundDevice({ error: 0 })
        SPMNG.progressSearch({ position: 1 })
        compare(found.length, 1)
        compare(progress.length, 1)
        page.leaving()
        compare(SPMNG.calls[SPMNG.calls.length - 1].name, "abortSearch")
        // A later search drops the receivers of this one.
        SPMNG.resetCallbacks()
        SPMNG.foundDevice({ error: 0 })
        compare(found.length, 1)
    }

    function test_setMBDevPortParams() {
        var results = []
        JSL.setMBDevPortParams["COM"]({ port: "COM4", addr: "16", baudrate: 9600, parity: 2,
                                          newAddr: "17", newBaudRate: "19200", newParity: "0",
                                          callback: function (r) { results.push(r) } })
        var calls = SPMNG.calls
        compare(calls[0].name, "resetCallbacks")
        compare(calls[1].name, "setMBDevicePortParams")
        compare(calls[1].args, ["COM4", 16, 9600, 2, 17, 19200, 0])
        SPMNG.onMBDevicePortParams({ error: 0 })
        compare(results.length, 1)
    }

    function test_loadProject() {
        var log = { messages: [], ends: [], errors: [] }
        var page = pushPage("ActivationPage.qml")
        var params = { binFilePath: "/tmp/p.bin", lock: true, connection: { protocol: "RS485" },
                       message: function (m) { log.messages.push(m) },
                       endload: function (r) { log.ends.push(r) },
                       error: function (r) { log.errors.push(r) },
                       abort: page.leaving }
        JSL.loadProject(params)
        compare(LOADER.calls[0].name, "resetCallbacks")
        compare(LOADER.calls[1].name, "startLoad")
        var load = LOADER.calls[1].args[0]
        compare(load.binFilePath, "/tmp/p.bin")
        compare(load.lock, true)
        compare(load.connection.protocol, "RS485")
        LOADER.onMessage("step", "u")
        LOADER.onEndLoad("done", "u")
        LOADER.onError({ errorDetail: "x" }, "u")
        compare(log.messages, ["step"])
        compare(log.ends, ["done"])
        compare(log.errors[0].errorDetail, "x")
        page.leaving()
        compare(LOADER.calls[LOADER.calls.length - 1].name, "abortLoad")
        // The next load starts with no receiver of this one.
        JSL.loadMultiProject({ message: function () {}, endload: function () {}, error: function () {} })
        LOADER.onMessage("again", "u")
        compare(log.messages, ["step"])
    }

    function test_initDataSource_data() {
        return [
            { tag: "serial", connection: { protocol: "RS485", port: "ttyX", baudrate: 19200, parity: 0, addr: 12 },
              port: "ttyX", baudrate: 19200, parity: 0, devIP: "", uid: "" },
            { tag: "network with uid", connection: { protocol: "Ethernet", devIP: "127.0.0.150", addr: 1 },
              parameters: { uid: "abc" }, port: "", baudrate: 9600, parity: 2, devIP: "127.0.0.150", uid: "abc" },
            { tag: "network without parameters", connection: { protocol: "Ethernet", devIP: "127.0.0.151", addr: 1 },
              port: "", baudrate: 9600, parity: 2, devIP: "127.0.0.151", uid: "" }
        ]
    }

    function test_initDataSource(data) {
        var vars = { data: [
            { name: "a", type: "int", group: "g", source: { modbus: { address: 99, reg: 1, type: "holding" } } },
            { name: "b", type: "int", group: "g" }
        ] }
        verify(JSL.initDataSource({ vars: vars, connection: data.connection, parameters: data.parameters }))
        compare(vars.data[0].source.modbus.address, 99, "the caller's description is left alone")
        verify(DATA.variable("a"))
        verify(DATA.variable("b"))
        var modbus = DATA.getTransport("modbus")
        verify(modbus)
        compare(modbus.port, data.port)
        compare(modbus.baudrate, data.baudrate)
        compare(modbus.parity, data.parity)
        compare(modbus.devIP, data.devIP)
        compare(modbus.uid, data.uid)
        verify(DATA.getTransport("file"))
        DATA.clear()
    }

    function test_initDataSource_rejects_empty() {
        verify(!JSL.initDataSource({ vars: { data: [] }, connection: { protocol: "RS485" } }))
    }

    // A hook slot assigned through the qualifier is the one the library calls.
    function test_hooks_are_shared_and_cleared() {
        JSL.isModifiedFile = function () { return true }
        JSL.writeToDevice = function () { return "replaced" }
        compare(JSL.isModifiedFile(), true)
        compare(JSL.writeToDevice(), "replaced")
        JSL.clearHooks()
        compare(JSL.isModifiedFile, null)
        compare(JSL.writeToFile, null)
        compare(JSL.waitTimer, null)
        verify(JSL.writeToDevice !== null && JSL.writeToDevice.length === 2)
    }

    function test_getConfigFile_data() {
        var hvac = "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardStart.qml"
        return [
            { tag: "Selvo own guid", type: 4096, guid: "368eea9cbfb943308168c20dcf3b311a", url: "qrc:/Devices/Selvo/SelvoXConfig.qml" },
            { tag: "Selvo other guid", type: 4096, guid: "ca734696f9b846c8a78ff37a5f91ae60", url: "" },
            { tag: "Selka any guid", type: 4129, guid: "", url: "qrc:/Devices/Selka/SelkaConfig.qml" },
            { tag: "Selmo own guid", type: 4145, guid: "78b985f8ed2e44239d038d9a1f0e51bf", url: "qrc:/Devices/Selmo/SelmoConfig.qml" },
            { tag: "Vesko hvac", type: 4610, guid: "ca734696f9b846c8a78ff37a5f91ae62", url: hvac },
            { tag: "Vesko empty guid", type: 4610, guid: "", url: "" },
            { tag: "Pelno hvac guid", type: 12544, guid: "ca734696f9b846c8a78ff37a5f91ae62", url: hvac },
            { tag: "Pelno own guid", type: 12544, guid: "c21d14c83c564a8b950e0bb5e78bec97", url: "qrc:/Devices/Pelna/Parameters.qml" },
            { tag: "Pelno swapped own guid", type: 49, guid: "c21d14c83c564a8b950e0bb5e78bec97", url: "qrc:/Devices/Pelna/Parameters.qml" },
            { tag: "Lumo-4", type: 260, guid: "x", url: "qrc:/Devices/Lumo3/CalibrationStart.qml" },
            { tag: "Lumo-2", type: 257, guid: "x", url: "" },
            { tag: "Gavro", type: 769, guid: "", url: "qrc:/Devices/Gavro/GavroConfig.qml" },
            { tag: "Koral", type: 4864, guid: "x", url: "" }
        ]
    }

    function test_getConfigFile(data) {
        compare(DEVICES.getConfigFile(data.type, data.guid), data.url)
    }

    function test_device_table_keys() {
        var keys = Object.keys(DEVICES.devices)
        compare(keys.length, 72)
        var entries = []
        for (var i = 0; i < keys.length; ++i) {
            var e = DEVICES.devices[keys[i]]
            verify(typeof e.caption === "string" && e.caption !== "", keys[i])
            if (entries.indexOf(e) < 0)
                entries.push(e)
        }
        compare(entries.length, 56)
        compare(DEVICES.devices[4096], DEVICES.devices["4096"])
        verify(!(4097 in DEVICES.devices))
    }

    function test_swapped_keys_data() {
        var koral = [4864, 4865, 4866, 4867, 4868]
        var pelno = [12544, 12545, 12547, 12548, 12549, 12550, 12551, 12552, 12555, 12557, 12558]
        var rows = []
        koral.forEach(function (t) { rows.push({ tag: "Koral " + t, type: t }) })
        pelno.forEach(function (t) { rows.push({ tag: "Pelno " + t, type: t }) })
        return rows
    }

    function test_swapped_keys(data) {
        var swapped = ((data.type & 0xFF) << 8) | ((data.type & 0xFF00) >> 8)
        verify(DEVICES.devices[swapped] === DEVICES.devices[data.type])
        verify(DEVICES.devices[data.type].compatible(data.type))
        verify(!DEVICES.devices[data.type].compatible(swapped))
    }

    function test_compatible_data() {
        return [
            { tag: "Koral swapped entry takes Koral-04", key: 19, file: 4868, ok: true },
            { tag: "Koral takes no swapped type", key: 4864, file: 19, ok: false },
            { tag: "Koral takes no Pelno", key: 4864, file: 12544, ok: false },
            { tag: "Pelno-14 takes Pelno-02", key: 12558, file: 12544, ok: true },
            { tag: "Umbra-03 takes Umbra-04", key: 14083, file: 14084, ok: true },
            { tag: "Umbra-04 takes no Umbra-05", key: 14084, file: 14085, ok: false }
        ]
    }

    function test_compatible(data) {
        compare(DEVICES.devices[data.key].compatible(data.file), data.ok)
    }

    function test_device_table_rows() {
        compare(DEVICES.devices[19].caption, "Koral")
        compare(DEVICES.devices[12544].caption, "Pelno-02")
        compare(DEVICES.devices[12545].caption, "Pelno-01")
        compare(DEVICES.devices[4868].firmware, "qrc:/Devices/Koral/firmware-1304-3-35")
        var p3 = DEVICES.devices[12547]
        compare(p3.binfile, undefined)
        compare(p3.settingFile, undefined)
        compare(DEVICES.devices[800].settingFile(1, 1), "qrc:/Devices/Koral/configuration.qml")
        compare(DEVICES.devices[800].settingFile(1, 2), "qrc:/Devices/Dravo/configuration_eth.qml")
        compare(DEVICES.devices[5136].settingFile(1, 2), "qrc:/Devices/Koral/configuration.qml")
        compare(DEVICES.devices[5136].settingFile(1, 3), "qrc:/Devices/Dravo/configuration_eth.qml")
        compare(DEVICES.devices[12552].settingFile, "qrc:/Devices/Pelna/configuration08.qml")
        verify(!("compatible" in DEVICES.devices[4096]))
    }

    // Every built-in firmware image is offered for its model, whatever folder it lies in.
    function test_firmware_images_found_data() {
        return [800, 801, 5136, 5137, 4864, 4865, 4866, 4867, 14083, 14084, 14085, 12336].map(function (t) {
            return { tag: DEVICES.devices[t].caption, type: t }
        })
    }

    function test_firmware_images_found(data) {
        var list = JSON.parse(firmwareLister.avaliableUploads())
        var found = []
        for (var key in list) {
            if (parseInt(key, 16) === data.type)
                found = found.concat(list[key].firmwares)
        }
        verify(found.length > 0, "no image for " + data.type)
        verify(found[0].path.indexOf(":/") === 0, found[0].path)
    }

    // The window hands the table to the programming service at start-up.
    function test_loader_gets_table() {
        verify(LOADER.devices !== undefined && LOADER.devices !== null)
    }
}
