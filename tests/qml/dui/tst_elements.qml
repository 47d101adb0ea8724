import QtQuick
import QtQuick.Controls
import Orvix
import Brantel
import "../common"
import "qrc:/vcontrol/DUI"
import "qrc:/Components/numbertext.js" as NumberText

Item {
    id: root
    width: 1024
    // Tall enough that every element of a screen is on it, for the clicks.
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "Elements"
        host: app
        when: windowShown

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            app.locale = Qt.locale()
            GROUP.rights = CloudMember.Owner
            TOOLS.setLanguage("ru")
            TOOLS.useLocale("")
        }

        function test_display_data() {
            return [
                { tag: "decimal 215", caption: "Температура", name: "a0", value: 215, text: "21.5 °C" },
                { tag: "decimal 200", caption: "Температура", name: "a0", value: 200, text: "20 °C" },
                { tag: "decimal large", caption: "Температура", name: "a0", value: 65535, text: "6553.5 °C" },
                { tag: "int base 16", caption: "Код", name: "b1", value: 255, text: "ff" },
                { tag: "float whole", caption: "Расход", name: "d3", value: 1234567, text: "1234567" },
                { tag: "float rounded", caption: "Расход", name: "d3", value: 2.005, text: "2.01" },
                { tag: "map", caption: "Режим", name: "c2", value: 3, text: "Авто" },
                { tag: "map, no entry", caption: "Режим", name: "c2", value: 7, text: "" },
                { tag: "multi 31", caption: "Дни", name: "f5", value: 31, text: "Пн-Пт" },
                { tag: "multi 85", caption: "Дни", name: "f5", value: 85, text: "Пн, Ср, Пт, Вс" },
                { tag: "multi 0", caption: "Дни", name: "f5", value: 0, text: "Без повтора" },
                { tag: "multi 127", caption: "Дни", name: "f5", value: 127, text: "Каждый день" }
            ]
        }

        function test_display(data) {
            const screen = openScreen("elements.json")
            arrive(data.name, data.value)
            const item = element(screen, data.caption)
            compare(item.displayValue + (item.suffix || ""), data.text)
        }

        // A number as a page shows it reads back as the same number, in either interface
        // language, whatever marks the system's numbers use: a system that parts thousands
        // with a comma (C.UTF-8 here, an English Windows) must not show "1,500" where the
        // page reads a comma as the decimal one. What the editor starts with is what the
        // field shows, and accepted unchanged it writes the number shown.
        function test_shownReadsBack_data() {
            const rows = []
            for (const locale of ["system", "en_US", "ru_RU"])
                for (const lang of ["ru", "en"])
                    rows.push({ tag: locale + ", " + lang, locale: locale, lang: lang })
            return rows
        }

        function test_shownReadsBack(data) {
            TOOLS.useLocale(data.locale)
            TOOLS.setLanguage(data.lang)
            const reads = function (shown, number, what) {
                const read = NumberText.read(shown, data.lang)
                compare(read.reason, "", what + ": " + shown)
                fuzzyCompare(read.value, number, 1e-9, what + ": " + shown)
                verify(shown.indexOf(" ") < 0 && shown.indexOf("\u00a0") < 0, what + ": " + shown)
            }
            for (const row of [[1500, 1], [1500.5, 1], [-1234567.25, 2], [0.001, 3], [1e15, 0]])
                reads(NumberText.show(row[0], row[1]), row[0], "show")

            const screen = openScreen("elements.json")
            const flow = element(screen, "Расход")
            const temperature = element(screen, "Температура")
            arrive("a0", 15005)
            reads(temperature.displayValue, 1500.5, "decimal field")
            for (const number of [1500, 1234567.89, 2.5]) {
                arrive("d3", number)
                reads(flow.displayValue, number, "float field")
            }
            arrive("d3", 1500)
            LOG.clear()
            const editPage = openEditor(screen, "Расход")
            const field = findChild(editPage, "newValueField")
            compare(field.text, flow.displayValue)
            click(findChild(editPage, "newValueAccept"))
            tryCompare(app.stack, "depth", 1)
            compare(DATA.variable("d3").value, 1500)
        }

        function test_decimalKeepsItsDigits() {
            const screen = openScreen("elements.json")
            const item = element(screen, "Температура")
            compare(item.formatNumber(1234567 / 10, 1), "123456.7")
            compare(item.formatNumber(1234567, 0), "1234567")
        }

        function openEditor(screen, caption) {
            const item = element(screen, caption)
            click(item)
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            return app.stack.currentItem
        }

        function typeAndAccept(editPage, text) {
            const field = findChild(editPage, "newValueField")
            field.text = text
            click(findChild(editPage, "newValueAccept"))
        }

        function test_numberEditor_data() {
            return [
                { tag: "hex 10", caption: "Код", name: "b1", text: "10", written: 16 },
                { tag: "hex ff", caption: "Код", name: "b1", text: "ff", refused: "Это не число" },
                { tag: "hex 1a", caption: "Код", name: "b1", text: "1a", refused: "Это не число" },
                { tag: "above max", caption: "Код", name: "b1", text: "40", written: 30 },
                { tag: "below min", caption: "Код", name: "b1", text: "5", written: 15 },
                { tag: "decimal", caption: "Температура", name: "a0", text: "21.5", written: 215 },
                // The user's decimal separator: a comma in Russian whatever the system's numbers,
                // a point from everyone, a comma that may part thousands asked about in English.
                { tag: "float, comma in Russian", caption: "Расход", name: "d3", text: "1,5", written: 1.5 },
                { tag: "float, comma before three digits in Russian", caption: "Расход", name: "d3", text: "1,125",
                  written: 1.13 },
                { tag: "float, point in Russian", caption: "Расход", name: "d3", text: "2.25", written: 2.25 },
                { tag: "float, comma in English", caption: "Расход", name: "d3", text: "1,5", written: 1.5, lang: "en" },
                { tag: "float, comma before three digits in English", caption: "Расход", name: "d3", text: "1,125",
                  refused: "Write the decimal part after a point", lang: "en" },
                { tag: "float, grouped", caption: "Расход", name: "d3", text: "1 234,5", refused: "Это не число" },
                { tag: "float, text", caption: "Расход", name: "d3", text: "abc", refused: "Это не число" },
                { tag: "float, empty", caption: "Расход", name: "d3", text: "", refused: "Введите число" },
                // What the variable cannot hold would reach the device as another number.
                { tag: "decimal beyond ushort", caption: "Температура", name: "a0", text: "7000",
                  refused: "Допустимо от 0 до 6553.5" },
                { tag: "decimal 1e9", caption: "Температура", name: "a0", text: "1e9",
                  refused: "Допустимо от 0 до 6553.5" },
                // The stored form of a decimal keeps its fraction for a float variable.
                { tag: "decimal into a float", caption: "Расход", name: "d3", text: "21.55", written: 215.5,
                  change: { format: "decimal", decimals: 1, precision: 2 } },
                { tag: "decimal, fewer digits than decimals", caption: "Расход", name: "d3", text: "2.5", written: 300,
                  change: { format: "decimal", decimals: 2, precision: 0 } },
                { tag: "names no variable", caption: "Расход", name: "d3", text: "2.25", written: null,
                  properties: { variable: "nosuch" } }
            ]
        }

        function test_numberEditor(data) {
            const screen = openScreen("elements.json")
            if (data.lang)
                TOOLS.setLanguage(data.lang)
            arrive(data.name, 1)
            const item = element(screen, data.caption)
            for (const key in data.change)
                item[key] = data.change[key]
            if (data.properties) {
                const props = Object.assign({}, item.properties)
                for (const key in data.properties)
                    props[key] = data.properties[key]
                item.properties = props
            }
            LOG.clear()
            const editPage = openEditor(screen, data.caption)
            typeAndAccept(editPage, data.text)
            if (data.refused !== undefined) {
                // Stays open with the reason under the field; nothing written.
                const reason = findChild(editPage, "refusal")
                verify(reason.visible)
                compare(reason.text, data.refused)
                compare(app.stack.depth, 2)
                compare(DATA.variable(data.name).value, 1)
                compare(LOG.read(), [])
                // Typing again takes the reason away.
                const field = findChild(editPage, "newValueField")
                field.forceActiveFocus()
                keyClick("1")
                verify(!reason.visible)
                click(findChild(editPage, "cancel"))
                tryCompare(app.stack, "depth", 1)
            } else if (data.written === null) {
                // Text that does not read whole, or a field that names no variable, writes
                // nothing, and the editor closes all the same.
                compare(DATA.variable(data.name).value, 1)
                compare(LOG.read(), [])
                tryCompare(app.stack, "depth", 1)
            } else {
                fuzzyCompare(DATA.variable(data.name).value, data.written, 0.0001)
                compare(LOG.read(), ["modbus sync to " + data.name])
                tryCompare(app.stack, "depth", 1)
            }
        }

        function test_intCutsFraction() {
            const screen = openScreen("elements.json")
            const item = element(screen, "Код")
            item.base = 10
            item.min = null
            item.max = null
            LOG.clear()
            const editPage = openEditor(screen, "Код")
            typeAndAccept(editPage, "12.7")
            compare(DATA.variable("b1").value, 12)
        }

        // A screen holds many fields and the user opens few: a field makes its editor when it
        // is first opened, and keeps it.
        function test_editorMadeWhenOpened() {
            const screen = openScreen("elements.json")
            const item = element(screen, "Код")
            compare(item.editor.item, null)
            let editPage = openEditor(screen, "Код")
            const editor = item.editor.item
            verify(editor !== null)
            click(findChild(editPage, "cancel"))
            tryCompare(app.stack, "depth", 1)
            tryCompare(app.stack, "busy", false)
            compare(item.editor.item, editor)
            // A value set without the page opens none and writes through the same editor.
            verify(element(screen, "Расход").editor.item === null)
            element(screen, "Расход").setValue("2.5")
            compare(DATA.variable("d3").value, 2.5)
        }

        function test_editorOpensTwice() {
            const screen = openScreen("elements.json")
            arrive("b1", 20)
            let editPage = openEditor(screen, "Код")
            const field = findChild(editPage, "newValueField")
            compare(field.text, "14")
            verify(field.visible && field.width > 0)
            compare(findChild(editPage, "minimum").text, "Минимальное значение: 15")
            click(findChild(editPage, "cancel"))
            tryCompare(app.stack, "depth", 1)
            tryCompare(app.stack, "busy", false)
            editPage = openEditor(screen, "Код")
            const again = findChild(editPage, "newValueField")
            verify(again !== null && again.visible && again.width > 0)
            typeAndAccept(editPage, "25")
            compare(DATA.variable("b1").value, 30)
        }

        function test_inlineMapSteps() {
            const screen = openScreen("elements.json")
            const item = element(screen, "Ступень")
            arrive("c2", 0)
            const steps = [1, 3, 0]
            for (const expected of steps) {
                click(item)
                compare(DATA.variable("c2").value, expected)
            }
            compare(LOG.count("modbus sync to c2"), 3)
            arrive("c2", 9)
            click(item)
            compare(DATA.variable("c2").value, 9)
        }

        function test_mapEditorSingleChoice() {
            const screen = openScreen("elements.json")
            arrive("c2", 0)
            LOG.clear()
            const editPage = openEditor(screen, "Режим")
            const box = findChild(editPage, "entry2")
            mouseClick(box, 10 + 8, 28)
            tryCompare(app.stack, "depth", 1)
            compare(DATA.variable("c2").value, 3)
            compare(LOG.read(), ["modbus sync to c2"])
        }

        function test_mapEditorMulti() {
            const screen = openScreen("elements.json")
            arrive("f5", 3)
            LOG.clear()
            const editPage = openEditor(screen, "Дни")
            compare(findChild(editPage, "counter").text, "2")
            verify(!findChild(editPage, "entry0").visible)
            mouseClick(findChild(editPage, "entry4"), 18, 28)
            compare(findChild(editPage, "counter").text, "3")
            click(findChild(editPage, "newValueAccept"))
            tryCompare(app.stack, "depth", 1)
            compare(DATA.variable("f5").value, 7)
            compare(LOG.read(), ["modbus sync to f5"])
        }

        function test_check_data() {
            return [
                { tag: "bit 3 on 0x08", caption: "Насос", value: 0x08, on: true, written: 0x00 },
                { tag: "bit 3 on 0x0A", caption: "Насос", value: 0x0A, on: true, written: 0x02 },
                { tag: "bit 3 on 0x02", caption: "Насос", value: 0x02, on: false, written: 0x0A },
                { tag: "no bit is bit 0", caption: "Горелка", value: 0x0A, on: false, written: 0x0B }
            ]
        }

        function test_check(data) {
            const screen = openScreen("elements.json")
            arrive("e4", data.value)
            LOG.clear()
            const item = element(screen, data.caption)
            const toggle = findChild(item, "switch")
            compare(toggle.checked, data.on)
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            compare(DATA.variable("e4").value, data.written)
            compare(toggle.checked, !data.on)
            compare(LOG.read(), ["modbus sync to e4"])
        }

        // Before the device's value the other bits are unknown: no switch, no write.
        function test_checkWaitsForTheValue() {
            const screen = openScreen("elements.json")
            const toggle = findChild(element(screen, "Насос"), "switch")
            verify(!toggle.enabled)
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            verify(!DATA.variable("e4").valid)
            compare(LOG.read(), [])
            arrive("e4", 0)
            verify(toggle.enabled)
        }

        Component { id: holder; Item {} }

        Component {
            id: looseCheck
            DUICheck {
                device: DEVICE
                cloudGroup: GROUP
                type: "control"
                subtype: "check"
                permissions: "any"
                properties: ({ "variable": "e4", "bit": 3 })
            }
        }

        Component {
            id: looseField
            DUIField {
                device: DEVICE
                cloudGroup: GROUP
                type: "control"
                subtype: "field"
                permissions: "any"
                properties: ({ "variable": "a0", "format": "int" })
            }
        }

        // A value that arrives while an element is on its way out (its screen closing): the
        // element's delayed step finds it gone and does nothing, with no error. An element
        // that stays animates from the turn after its first value on.
        function test_valueAsTheElementGoes_data() {
            return [
                { tag: "check", component: looseCheck, name: "e4", value: 0x08 },
                { tag: "field", component: looseField, name: "a0", value: 1234 },
                { tag: "check that stays", component: looseCheck, name: "e4", value: 0x08, stays: true },
                { tag: "field that stays", component: looseField, name: "a0", value: 1234, stays: true }
            ]
        }

        function test_valueAsTheElementGoes(data) {
            failOnWarning(/DUI\w*\.qml/)
            openScreen("elements.json")
            // Made on a screen already closing, as a screen that rebuilds itself then does.
            const screen = holder.createObject(root)
            if (!data.stays)
                screen.destroy()
            const item = data.component.createObject(screen)
            verify(item)
            arrive(data.name, data.value)
            compare(item.animated, false)
            TOOLS.deleteDeferred()
            wait(0)
            if (data.stays) {
                tryCompare(item, "animated", true)
                screen.destroy()
            }
        }

        function test_rights_data() {
            return [
                { tag: "exile", rights: -1 },
                { tag: "newbie", rights: 0 },
                { tag: "user", rights: 1 },
                { tag: "advanced", rights: 3 },
                { tag: "admin", rights: 7 },
                { tag: "owner", rights: 15 },
                { tag: "unknown", rights: 99 }
            ]
        }

        // Each text's visible and readOnly under each rights value.
        function test_rights(data) {
            GROUP.rights = data.rights
            const screen = openScreen("permissions.json")
            const user = data.rights === 1
            const advanced = data.rights === 3
            const admin = data.rights === 7 || data.rights === 15
            const expected = {
                "без прав": { visible: true, readOnly: false },
                "any": { visible: user || advanced || admin, readOnly: !(user || advanced || admin) },
                "пользователь без просмотра": { visible: admin, readOnly: !(user || admin) },
                "единица": { visible: advanced || admin, readOnly: !admin },
                "пустые права": { visible: false, readOnly: false }
            }
            for (const text in expected) {
                const item = element(screen, text)
                verify(item !== null, text)
                compare(item.visible, expected[text].visible, text + " visible")
                compare(item.readOnly, expected[text].readOnly, text + " readOnly")
                compare(item.enabled, !expected[text].readOnly, text + " enabled")
            }
        }

        function test_hostileScreen() {
            const screen = openScreen("hostilescreen.json")
            const list = elementsOf(screen)
            verify(list.length >= 3)
            for (const item of list) {
                verify(item.parent !== null)
                verify(item.contentDUIItem !== null)
            }
            // A key naming a variable is bound only where the property can take it.
            arrive("a0", 1)
            wait(0)
        }
    }
}
