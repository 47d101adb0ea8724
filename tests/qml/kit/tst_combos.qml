import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/vcontrol/Components"
import "../common"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app }

    Component {
        id: languageComponent
        VComboBoxLanguage {
            x: 20; y: 20; width: 300; height: 56
            Component.onCompleted: { popup.x = 0; popup.y = 0; popup.width = 400; popup.height = 500 }
        }
    }
    Component {
        id: comboComponent
        VComboBox {
            x: 20; y: 20; width: 300; height: 56
            caption: "Режим"
            model: ["Зима", "Лето", "Авто"]
            Component.onCompleted: { popup.x = 0; popup.y = 0; popup.width = 400; popup.height = 500 }
        }
    }

    SignalSpy { id: activatedSpy; signalName: "activated" }

    TestCase {
        name: "Combos"
        when: windowShown

        function cleanup() {
            APPLICATION.language = "ru"
            app.cloud.personalization = undefined
            app.cloud.personalizationLog = []
        }

        function rowOf(combo, index) {
            var list = findChild(combo.popup.contentItem, "popupList")
            tryVerify(function() { return list.itemAtIndex(index) !== null })
            return list.itemAtIndex(index)
        }

        function openPopup(combo) {
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
        }

        function test_languageRow_data() {
            return [
                { tag: "en_US", language: "en_US", row: 1 },
                { tag: "en-GB", language: "en-GB", row: 1 },
                { tag: "en", language: "en", row: 1 },
                { tag: "ru_RU", language: "ru_RU", row: 0 },
                { tag: "de", language: "de", row: 0 },
                { tag: "empty", language: "", row: 0 },
                { tag: "EN", language: "EN", row: 0 }
            ]
        }

        function test_languageRow(data) {
            var combo = createTemporaryObject(languageComponent, root)
            APPLICATION.language = data.language
            compare(combo.currentIndex, data.row)
        }

        function test_chooseByText() {
            var combo = createTemporaryObject(languageComponent, root)
            activatedSpy.target = combo
            activatedSpy.clear()
            openPopup(combo)
            var row = rowOf(combo, 1)
            mouseClick(row, row.width - 20, row.height / 2)
            compare(activatedSpy.count, 1)
            compare(APPLICATION.language, "en")
            compare(combo.currentIndex, 1)
            tryCompare(combo.popup, "visible", false)
            compare(combo.displayText, "English")
            compare(findChild(combo, "fieldFlag").source.toString(),
                    "qrc:/vcontrol/resources/SVG/flags/4x3/gb.svg")
        }

        // The flag chooses as the row does: the language changes and the field keeps following it.
        function test_chooseByFlag() {
            var combo = createTemporaryObject(languageComponent, root)
            activatedSpy.target = combo
            activatedSpy.clear()
            openPopup(combo)
            var row = rowOf(combo, 1)
            mouseClick(row, 20, row.height / 2)
            compare(activatedSpy.count, 1)
            compare(APPLICATION.language, "en")
            compare(combo.currentIndex, 1)
            APPLICATION.language = "ru"
            compare(combo.currentIndex, 0)
        }

        function test_chooseWithPersonalization() {
            app.cloud.personalization = { asJsonValue: {} }
            var combo = createTemporaryObject(languageComponent, root)
            openPopup(combo)
            var row = rowOf(combo, 1)
            mouseClick(row, row.width - 20, row.height / 2)
            compare(app.cloud.personalizationLog.length, 1)
            compare(app.cloud.personalizationLog[0].path, "ui.language")
            compare(app.cloud.personalizationLog[0].value, "en")
            compare(APPLICATION.language, "ru")
        }

        function test_closeButtons_data() {
            return [ { tag: "close", name: "closeButton" }, { tag: "accept", name: "acceptButton" } ]
        }

        function test_closeButtons(data) {
            var combo = createTemporaryObject(comboComponent, root, { currentIndex: 1 })
            activatedSpy.target = combo
            activatedSpy.clear()
            openPopup(combo)
            compare(combo.highlightedIndex, 1)
            verify(rowOf(combo, 1).checked)
            combo.incrementCurrentIndex()
            compare(combo.highlightedIndex, 2)
            mouseClick(findChild(combo.popup.contentItem, data.name))
            tryCompare(combo.popup, "visible", false)
            compare(combo.currentIndex, 1)
            compare(activatedSpy.count, 0)
        }

        function test_rowsOnlyWhileOpen() {
            var combo = createTemporaryObject(comboComponent, root)
            var list = findChild(combo.popup.contentItem, "popupList")
            compare(list.count, 0)
            openPopup(combo)
            compare(list.count, 3)
            compare(findChild(combo.popup.contentItem, "popupTitle").text, "Режим")
            combo.popup.close()
            tryCompare(list, "count", 0)
        }

        function test_noTextRole() {
            var combo = createTemporaryObject(comboComponent, root)
            combo.model = [{ name: "Зима" }]
            compare(combo.textRole, "")
            openPopup(combo)
            compare(rowOf(combo, 0).text, "")
        }

        function test_missingCaption() {
            var combo = createTemporaryObject(comboComponent, root)
            combo.caption = undefined
            compare(findChild(combo.popup.contentItem, "popupTitle").text, "")
        }
    }
}
