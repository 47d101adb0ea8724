import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The device road, page by page, in both languages.
Item {
    width: 100
    height: 100

    TestCase {
        name: "ShotRoad"
        when: windowShown

        property var window: null

        function settle() {
            tryCompare(JSL.ui.nav, "busy", false)
            // A window at rest draws no frame of its own: ask for one.
            window.contentItem.Window.window.update()
            waitForRendering(window.contentItem)
        }

        // keptRussian: the texts the page shows as written, in every language.
        function save(name, keptRussian) {
            settle()
            PICTURES.take(window.contentItem, name, keptRussian !== undefined ? keptRussian : [])
        }

        // The window reads a new size at once; its content takes it when the display answers.
        function resize(w, h) {
            window.width = w
            window.height = h
            PICTURES.waitForSize(window, w, h)
        }

        // At the program's default size and at full HD.
        function saveBothSizes(name) {
            save(name + "_800")
            resize(1920, 1080)
            save(name + "_1920")
            resize(800, 600)
        }

        // What the network manager says of a controller that refused access, as a sentence.
        function refusedAccess() {
            var reason = qsTranslate("DeviceFailure", "контроллер отказал в доступе (HTTP %1). Выполните сопряжение с ним "
                                     + "заново или проверьте пароль").arg(401)
            return reason.charAt(0).toUpperCase() + reason.slice(1)
        }

        function open(url, props) {
            JSL.ui.forward({ url: url, params: props, replace: false })
            settle()
            return JSL.ui.nav.currentItem
        }

        function netRecord(ip, hw, name) {
            return { error: 0, connection: { protocol: "Ethernet", devIP: ip, devName: name },
                     parameters: { hwType: hw, ver: 3, build: 35, swVersion: 4, swBuild: 12, invalidProject: false,
                                   uid: "shot" + ip, swGuid: "" },
                     settings: { modbusTcpAccess: 0 } }
        }

        function shoot(lang) {
            INFO.applayTranslator(lang)
            SPMNG.ports = [{ name: "COM3" }, { name: "COM4" }]
            window = Qt.createComponent("qrc:/main.qml").createObject(null)
            // The program's default size.
            resize(800, 600)
            settle()
            var search = open("qrc:/ConfigDevSearch.qml", {})
            // Ticked as a user does: the address field comes into view.
            if (!search.checkBox.checked)
                mouseClick(search.checkBox)
            waitForItemPolished(search.devMBAddr.parent)
            save("road_searchsettings_" + lang)
            // An address refused: the reason beside the field.
            search.devMBAddr.text = "300"
            search.devMBAddr.finish()
            save("road_searchsettings_refused_" + lang)
            search.devMBAddr.text = "1"
            search.devMBAddr.finish()
            var com = open("qrc:/ComSearch.qml", { connection: { protocol: "RS485", port: "COM3", baudrate: "9600", parity: 2 } })
            SPMNG.progressSearch({ position: 4, count: 24, baudrate: 19200, parity: "чет" })
            save("road_comsearch_" + lang)
            // Two controllers at one address, as the serial manager tells it.
            SPMNG.foundDevice({ error: 8, errorDetail: qsTranslate("DeviceFinder",
                "По адресу %1 отвечает больше одного устройства: на один запрос пришли разные ответы. Оставьте одно "
                + "устройство с этим адресом или задайте устройствам разные адреса.").arg(12) })
            settle()
            if (lang === "en")
                verify(!/[А-яЁё]/.test(JSL.ui.nav.currentItem.msgDetail), JSL.ui.nav.currentItem.msgDetail)
            save("road_searchcollision_" + lang)
            JSL.ui.nav.pop(null)
            // The longest the search says: a port another program holds.
            open("qrc:/ComSearch.qml", { connection: { protocol: "RS485", port: "COM3", baudrate: "9600", parity: 2 } })
            SPMNG.foundDevice({ error: 3, errorDetail: qsTranslate("PortFailure",
                "Порт %1 занят другой программой или другой копией конфигуратора: закройте её и повторите поиск.").arg("/dev/ttyUSB0") })
            settle()
            save("road_searchport_" + lang)
            JSL.ui.nav.pop(null)
            // A port this very copy holds, at the program's size and at full HD.
            for (var size of [[800, 600], [1918, 1046]]) {
                resize(size[0], size[1])
                open("qrc:/ComSearch.qml", { connection: { protocol: "RS485", port: "COM3", baudrate: "9600", parity: 2 } })
                SPMNG.foundDevice({ error: 3, errorDetail: qsTranslate("PortFailure",
                    "Порт %1 занят этой копией конфигуратора: его ещё держит её собственный обмен с устройством. "
                    + "Повторите поиск через несколько секунд; если порт так и не освободится, перезапустите конфигуратор.")
                    .arg("/dev/ttyUSB0") })
                settle()
                save("road_searchport_here_" + size[0] + "_" + lang)
                JSL.ui.nav.pop(null)
            }
            resize(800, 600)
            var net = open("qrc:/TCPSearch.qml", {})
            TCPMNG.foundDevice(netRecord("192.168.1.10", 4867, "boiler-room"))
            TCPMNG.foundDevice(netRecord("192.168.1.2", 12544, "hall panel"))
            TCPMNG.foundDevice(netRecord("192.168.1.9", 4097, "unknown"))
            TCPMNG.timeoutFindDevice()
            // Nothing chosen yet: Forward waits for the user's choice.
            save("road_tcpsearch_nochoice_" + lang, ["есть", "нет", "не требуется"])
            net.list.currentIndex = 1
            // The pairing column says "есть", "нет" or "не требуется" in every language.
            save("road_tcpsearch_" + lang, ["есть", "нет", "не требуется"])
            open("qrc:/Pairing.qml", { connection: { devIP: "192.168.1.10" }, parameters: { uid: "x" }, settings: {} })
            save("road_pairing_" + lang)
            var pairing = open("qrc:/PairingTCPDevice.qml", { connection: { devIP: "192.168.1.10" }, parameters: { uid: "x" },
                                                              settings: { identification: { web: { password: "1" } } } })
            pairing.pairing()
            save("road_pairingwait_" + lang)
            // What the network manager reports for a wrong password, in the language in use.
            TCPMNG.pairingAnswered(pairing.request, false, qsTranslate("TCPPortMng", "Проверьте правильность ввода пароля."))
            if (lang === "en")
                verify(!/[А-яЁё]/.test(pairing.message), pairing.message)
            save("road_pairingprogress_" + lang)
            // The longest reason the network manager gives: the controller refused access.
            TCPMNG.pairingAnswered(pairing.request, false,
                                   qsTranslate("TCPPortMng", "Ошибка связи с устройством. %1.").arg(refusedAccess()))
            if (lang === "en")
                verify(!/[А-яЁё]/.test(pairing.message), pairing.message)
            saveBothSizes("road_pairingrefused_" + lang)
            // A controller that answered, but not by HTTP.
            var notHttp = qsTranslate("DeviceFailure", "контроллер ответил не по HTTP")
            TCPMNG.pairingAnswered(pairing.request, false, qsTranslate("TCPPortMng", "Ошибка связи с устройством. %1.")
                                   .arg(notHttp.charAt(0).toUpperCase() + notHttp.slice(1)))
            if (lang === "en")
                verify(!/[А-яЁё]/.test(pairing.message), pairing.message)
            save("road_pairingnothttp_" + lang)
            JSL.ui.nav.pop(null)
            open("qrc:/DevInfo.qml", { connection: { protocol: "RS485", port: "COM3", addr: 12, baudrate: 1200, parity: 2 },
                                       parameters: { hwType: 12544, ver: 5, build: 90, swGuid: "c21d14c83c564a8b950e0bb5e78bec97",
                                                     swVersion: 4, swBuild: 10, invalidProject: false, uid: "s" } })
            // The firmware marker reads the same in every language.
            save("road_devinfo_serial_" + lang, [" - устаревшая"])
            // An address refused: the reason under the field, the rows below moved down.
            var info = JSL.ui.nav.currentItem
            info.devMBAddr.text = "0"
            info.devMBAddr.finish()
            save("road_devinfo_refused_" + lang, [" - устаревшая"])
            open("qrc:/DevInfo.qml", netRecord("192.168.1.10", 4867, "boiler-room"))
            save("road_devinfo_network_" + lang)
            var fw = open("qrc:/LoadFirwareProcess.qml", { connection: { devIP: "192.168.1.10" }, parameters: { uid: "u" },
                                                           settings: {}, firmwarePath: ":/x" })
            TCPMNG.uploadProgress("u", 400000, 1245184)
            save("road_firmware_" + lang)
            TCPMNG.uploadFinished("u", true)
            JSL.ui.nav.pop(null)
            var refusedFw = open("qrc:/LoadFirwareProcess.qml", { connection: { devIP: "192.168.1.10" },
                                                                  parameters: { uid: "u" }, settings: {}, firmwarePath: ":/x" })
            TCPMNG.uploadError("u", refusedAccess())
            if (lang === "en")
                verify(!/[А-яЁё]/.test(refusedFw.caption), refusedFw.caption)
            saveBothSizes("road_firmwarerefused_" + lang)
            JSL.ui.nav.pop(null)
            LOADER.projectFileResult = { HWType: 4096, SWUid: "368eea9cbfb943308168c20dcf3b311a", SWVersion: 2, SWBuild: 3 }
            open("qrc:/LoadProject.qml", { connection: { protocol: "RS485", port: "COM3" }, settings: {},
                                           parameters: { hwType: 4096, swGuid: "368eea9cbfb943308168c20dcf3b311a",
                                                         invalidProject: false, uid: "s" } })
            save("road_project_" + lang)
            // The project file dialog over a folder with more entries than it shows, one of
            // them chosen before: the list opens on whole rows, that one in view.
            var project = JSL.ui.nav.currentItem
            var dialog = findChild(project, "projectDialog")
            dialog.currentFolder = Qt.resolvedUrl("../../../../qml/Devices")
            dialog.selectedFile = Qt.resolvedUrl("../../../../qml/Devices/Selvo")
            mouseClick(project.radioButtonLoadPrj)
            // A file of the user's own, not the standard project.
            if (project.resourceFile.checked)
                mouseClick(project.resourceFile)
            verify(project.selectedFileButton.enabled)
            mouseClick(project.selectedFileButton)
            tryVerify(function () { return dialog.visible && !dialog.aligner.running }, 5000)
            save("road_project_filedialog_" + lang)
            dialog.close()
            tryCompare(dialog, "visible", false)
            var load = open("qrc:/LoadProjectProcess.qml", { connection: { protocol: "RS485", port: "COM3" },
                                                             parameters: { uid: "s" }, settings: {}, binfile: ":/x.bin" })
            tryVerify(function () { return load.started })
            LOADER.onMessage("Запись кода программы 40%", "s")
            save("road_progress_" + lang)
            // A load that failed while the controller was in programming mode, and the project
            // page the user comes back to: unanswered, it may have stayed in it.
            LOADER.controllerStateResult = { programmingMode: 3, settingsReset: false }
            LOADER.onError({ errorDetail: qsTranslate("LoadProjectCtrl", "Ошибка команды записи кода интерпретатора")
                                          + " - Request timeout.", error: 5 }, "s")
            save("road_progress_failed_" + lang)
            JSL.ui.nav.pop()
            save("road_project_programmingmode_" + lang)
            LOADER.controllerStateResult = {}
            JSL.ui.nav.pop(null)
            // The longest the load says of its port: one this very copy holds.
            var held = open("qrc:/LoadProjectProcess.qml", { connection: { protocol: "RS485", port: "COM3" },
                                                             parameters: { uid: "p" }, settings: {}, binfile: ":/x.bin" })
            tryVerify(function () { return held.started })
            LOADER.onError({ errorDetail: qsTranslate("PortFailure",
                "Порт %1 занят этой копией конфигуратора: его ещё держит её собственный обмен с устройством. "
                + "Запустите загрузку снова через несколько секунд; если порт так и не освободится, перезапустите "
                + "конфигуратор.").arg("/dev/ttyUSB0"), error: 1 }, "p")
            saveBothSizes("road_progress_port_" + lang)
            JSL.ui.nav.pop(null)
            // The Pelno table's value editor in the program's window: centred, on its own ground.
            var pelna = open("qrc:/Devices/Pelna/Parameters.qml", {
                connection: { protocol: "RS485", port: "COM3", addr: 1, baudrate: 9600, parity: 2 },
                parameters: { hwType: 12544 }, configFilePath: "", forwardUrl: "qrc:/ConfigDevSearch.qml" })
            var question = findChild(pelna, "cpiw")
            tryCompare(question, "opened", true)
            question.close()
            tryCompare(question, "visible", false)
            pelna.openEditor(2)
            var editor = findChild(pelna, "inputSpinBox")
            tryCompare(editor, "opened", true)
            save("road_pelna_spin_" + lang)
            editor.close()
            tryCompare(editor, "visible", false)
            var old = window
            window = null
            WINDOWS.drop(old)
        }

        function test_shots() {
            shoot("ru")
            shoot("en")
            INFO.applayTranslator("ru")
        }
    }
}
