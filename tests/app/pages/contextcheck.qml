import QtQuick
import Brantel

// Exits with 0 when everything start-up publishes is there while the page is created;
// 10 + n when the n-th context object is missing, 20 + n when it is not the real
// service, 30 + n when the service does not answer as the pages expect it to (39: the
// data link without its DUI transport; 42: no Wi-Fi service; 43: no sandbox for the DUI
// screens).
QtObject {
    function activatWindow() {
    }

    // The class a context object was made from, as the engine names it.
    function className(object) {
        const text = String(object)
        const open = text.indexOf("(")
        return open < 0 ? text : text.substring(0, open)
    }

    function check() {
        const objects = [INFO, SPMNG, TCPMNG, PERSON, LOADER, DATA, FILEIO, IPValidator, DEVICE, CUSTOMIZATION]
        const classes = [["BuidInfo"], ["SerialPortMng"], ["TCPPortMng"], ["Personalization"], ["LoadProject"],
                         ["DataSource"], ["QMLFileIo"], ["IP4Validator"], ["CloudDevice", "Device"],
                         ["Customization"]]
        const present = [typeof INFO, typeof SPMNG, typeof TCPMNG, typeof PERSON, typeof LOADER,
                         typeof DATA, typeof FILEIO, typeof IPValidator, typeof DEVICE,
                         typeof CUSTOMIZATION]
        for (let i = 0; i < present.length; ++i) {
            if (present[i] !== "object" || objects[i] === null)
                return 10 + i
        }
        for (let i = 0; i < objects.length; ++i) {
            if (classes[i].indexOf(className(objects[i])) < 0) {
                console.warn("context object", i, "is a", className(objects[i]))
                return 20 + i
            }
        }

        // What the pages call first on each service.
        if (typeof INFO.appInfo().versionName !== "string")
            return 30
        if (!Array.isArray(SPMNG.available()) || typeof SPMNG.mbFastSearch !== "function")
            return 31
        if (typeof JSON.parse(TCPMNG.avaliableUploads()) !== "object" || typeof TCPMNG.mbSearch !== "function")
            return 32
        if (typeof PERSON.getInstallClientKey() !== "string" || typeof PERSON.getLockKey() !== "string"
                || typeof PERSON.installClientKey !== "function" || typeof PERSON.removeLockKey !== "function"
                || PERSON.removeClientKey("") !== "Введите имя ключа.")
            return 33
        if (typeof LOADER.startLoad !== "function" || typeof LOADER.abortLoad !== "function"
                || typeof LOADER.resetCallbacks !== "function" || typeof LOADER.onMessage.connect !== "function"
                || typeof LOADER.onEndLoad.connect !== "function" || typeof LOADER.onError.connect !== "function"
                || LOADER.devices !== null || typeof LOADER.projectFile("").errorDetail !== "string")
            return 34
        if (typeof DATA.appendFromObj !== "function" || DATA.variable("nothing") !== null)
            return 35
        if (typeof FILEIO.getFiles !== "function")
            return 36
        if (IPValidator.fixupIP("192.168.1") === undefined)
            return 37

        // The device object: blank at start, then driven as the DUI host page does.
        if (DEVICE.uid !== "" || DEVICE.hmiState !== CloudDevice.InitializationRequired
                || DEVICE.hmiIndex !== -1 || DEVICE.project !== "-0-0" || DEVICE.dataSource === null)
            return 38
        DEVICE.dataSource = DATA
        if (DEVICE.dataSource !== DATA)
            return 38
        DEVICE.address = 7
        DEVICE.setDUIProject('{"hmi": {"-2": {"ui": {"initial": "settings"}, "data": [' +
                             '{"name": "speed", "type": "ushort", "value": 3, "source": {"modbus": {"register": 4}}}]}}}')
        if (DEVICE.hmiState !== CloudDevice.Ready || DEVICE.hmiIndex !== -2
                || DEVICE.hmiInitialScreenId !== "settings")
            return 38
        // Its variables went into the shared source, addressed to the device.
        if (DATA.variable("speed") === null || DEVICE.hmiVariable("speed") !== DATA.variable("speed")
                || DATA.variable("speed").value !== 3)
            return 38
        if (DEVICE.toJsonObject().type !== "device")
            return 38
        // Every data source makes the DUI transport for "dui" sources, the pages' DATA too.
        DATA.appendFromObj({ "data": [{ "name": "probe", "type": "QVariantList", "source": { "dui": {} } }] })
        if (className(DATA.getTransport("dui")) !== "VFTransport")
            return 39

        if (Qt.application.version !== INFO.appInfo().versionName)
            return 40
        if (Qt.application.name !== "quorvel" || Qt.application.organization !== "Brantel")
            return 41
        // The Wi-Fi service of the settings pages, and the toast they show through INFO.
        if (typeof WF !== "object" || WF === null || className(WF) !== "WiFiService"
                || WF.base64("admin:") !== "YWRtaW46" || typeof INFO.toastShow !== "function")
            return 42
        // What the DUI host page holds its screens in: the services a screen does not use are
        // null inside it.
        try {
            const sandbox = Qt.createQmlObject("import QtQuick; import Quorvel 1.0; ScriptSandbox { "
                                               + "content: Component { Item { property var seen: [FILEIO, PERSON, LOADER, SPMNG, TCPMNG, WF, DATA] } } }",
                                               this, "contextcheck")
            const seen = sandbox.item.seen
            if (seen.slice(0, 6).some(function (service) { return service !== null }) || seen[6] !== DATA)
                return 43
        } catch (e) {
            console.warn("no sandbox:", e)
            return 43
        }
        return 0
    }

    Component.onCompleted: Qt.exit(check())
}
