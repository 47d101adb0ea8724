import QtQuick
import QtQuick.Controls
import QtTest
import "../../common"

// The Pelno parameter table: the read question, the list and the number editor, in both languages.
Item {
    id: root
    // The program's window at its default 800 × 600 leaves its pages 798 × 470; this
    // host's title and button bars take 96 of the height.
    width: 798
    height: 566

    DeviceHost {
        id: host
        anchors.fill: parent
    }

    TestCase {
        name: "PelnaShots"
        when: windowShown

        // The page writes its error page's texts in Russian, for every language.
        readonly property var keptRussian: ["Внимание", "Ошибка", "<<< Назад"]

        function shot(name) {
            // A window at rest draws no frame of its own: ask for one.
            host.view.Window.window.update()
            waitForRendering(host.view)
            PICTURES.take(host.view, name, name.indexOf("pelna_saveerror_") === 0 ? keptRussian : [])
        }

        function test_shots() {
            var langs = ["ru", "en"]
            for (var l = 0; l < langs.length; l++) {
                TOOLS.setLanguage(langs[l])
                var page = host.openEntry("qrc:/Devices/Pelna/Parameters.qml", {})
                tryCompare(host.stackView, "busy", false)
                var question = findChild(page, "cpiw")
                tryCompare(question, "opened", true)
                shot("pelna_question_" + langs[l])
                question.close()
                tryCompare(question, "visible", false)
                shot("pelna_list_" + langs[l])
                page.openEditor(2)
                var editor = findChild(page, "inputSpinBox")
                tryCompare(editor, "opened", true)
                shot("pelna_spin_" + langs[l])
                // A number beyond the range, with the OK button: the editor stays, with the reason.
                var spin = findChild(page, "spinBox")
                mouseClick(spin.contentItem)
                spin.contentItem.selectAll()
                for (var c of "1e9")
                    keyClick(c)
                mouseClick(findChild(page, "spinOk"))
                tryCompare(findChild(page, "spinReason"), "visible", true)
                shot("pelna_spin_refused_" + langs[l])
                editor.close()
                tryCompare(editor, "visible", false)
                // A save that fails: the error page with the file's own reason.
                TOOLS.fileAnswer = TOOLS.tempPath("no-such-folder") + "/pelno.vcfg"
                mouseClick(findChild(page, "buttonSaveFile"))
                tryVerify(function() { return host.stackNames().pop() === "ErrorMsg" })
                tryCompare(host.stackView, "busy", false)
                shot("pelna_saveerror_" + langs[l])
                TOOLS.fileAnswer = ""
                host.back()
                tryCompare(host, "page", page)
            }
            // A save the panel leaves unanswered at its third request, over the Modbus link:
            // what it took, what it may have taken, and what not.
            verify(LINK.start())
            LINK.useModbus()
            verify(LINK.command({ "cmd": "size", "size": 65536 }).ok)
            for (l = 0; l < langs.length; l++) {
                TOOLS.setLanguage(langs[l])
                verify(LINK.clear())
                page = host.openEntry("qrc:/Devices/Pelna/Parameters.qml", {
                    "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
                tryCompare(host.stackView, "busy", false)
                question = findChild(page, "cpiw")
                tryCompare(question, "opened", true)
                question.close()
                tryCompare(question, "visible", false)
                verify(LINK.fault({ "kind": "silence", "prefix": "10c370" }))
                mouseClick(findChild(page, "buttonSaveDevice"))
                var until = Date.now() + 10000
                while (host.stackNames().pop() !== "ErrorMsg" && Date.now() < until)
                    wait(20)
                // Should it not come: where the pages stand, and what the panel heard.
                verify(host.stackNames().pop() === "ErrorMsg",
                       "pages " + host.stackNames().join(" ") + "; the panel heard " + LINK.requests().slice(-6).join(" "))
                tryCompare(host.stackView, "busy", false)
                shot("pelna_saveerror_partial_" + langs[l])
                host.back()
                tryCompare(host, "page", page)
            }
            LINK.useRecorder()
            TOOLS.setLanguage("ru")
        }
    }
}
