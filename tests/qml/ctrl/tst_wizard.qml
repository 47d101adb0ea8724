import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/Components"

// The step-by-step input popup inside a host that gives it the window it measures.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: hostComponent
        Item {
            id: window
            property alias wizard: wizard
            width: 1024
            height: 768
            // A page below a 48-pixel header, as in the main window.
            Item {
                y: 48
                width: parent.width
                height: parent.height - 48
                ComfortPopupInputWizard {
                    id: wizard
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "InputWizard"
        when: windowShown

        property var host
        property var wizard
        property var confirmed: []
        property int cancelled: 0

        function init() {
            host = createTemporaryObject(hostComponent, root)
            wizard = host.wizard
            confirmed = []
            cancelled = 0
        }

        // A modal popup destroyed while open leaves the overlay blocking the next test.
        function cleanup() {
            wizard.close()
            tryCompare(wizard, "visible", false)
        }

        function open(inputs, confirmText) {
            wizard.openEx({
                title: "Пароль от Home",
                input: inputs,
                confirm: { text: confirmText === undefined ? "Сохранить" : confirmText,
                           callback: function(result) { confirmed.push(result) } },
                cancel: { text: "Отмена", callback: function() { cancelled++; compare(arguments.length, 0) } }
            })
            tryCompare(wizard, "opened", true)
            tryCompare(wizard, "currentStep", 0)
            // Clicks land where the buttons are only once the flow has laid them out.
            tryVerify(function() {
                var c = button("confirmButton")
                var p = c.mapToItem(wizard.contentItem, 0, 0)
                var q = button("cancelButton").mapToItem(wizard.contentItem, 0, 0)
                return p.x >= 0 && p.x + c.width <= wizard.width && p.y >= 0 && p.y + c.height <= wizard.height
                        && (q.x >= p.x + c.width || q.y >= p.y + c.height)
            })
        }

        function stepItem(i) {
            return findChild(wizard.contentItem, "step" + i)
        }

        function field(i) {
            return findChild(stepItem(i), "field")
        }

        function button(name) {
            return findChild(wizard.contentItem, name)
        }

        function threeSteps() {
            return [{ caption: "Имя сети", value: "", type: "text", placehold: "SSID", required: true },
                    { caption: "Пароль", value: "", type: "password", placehold: "Без пароля", required: false },
                    { caption: "Добавить в избранные сети", value: true, type: "option", placehold: "", required: false }]
        }

        function test_oneStep() {
            open([{ caption: "Пароль", value: "", type: "password", placehold: "Без пароля", required: false }])
            verify(!findChild(wizard.contentItem, "indicator").visible)
            compare(button("confirmButton").text, "Сохранить")
            mouseClick(button("confirmButton"))
            compare(confirmed.length, 1)
            compare(confirmed[0], [""])
            tryCompare(wizard, "opened", false)
            compare(cancelled, 0)
        }

        function test_threeSteps() {
            open(threeSteps())
            verify(findChild(wizard.contentItem, "indicator").visible)
            tryVerify(function() { return field(0).activeFocus })
            compare(button("confirmButton").text, "Далее >>>")
            keyClick(Qt.Key_L); keyClick(Qt.Key_A); keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(wizard.currentStep, 1)
            tryVerify(function() { return field(1).activeFocus })
            compare(field(1).echoMode, TextInput.PasswordEchoOnEdit)
            compare(button("confirmButton").text, "Далее >>>")
            keyClick(Qt.Key_A); keyClick(Qt.Key_Ampersand); keyClick(Qt.Key_Equal)
            mouseClick(button("confirmButton"))
            compare(button("confirmButton").text, "Сохранить")
            mouseClick(findChild(stepItem(2), "option"))
            mouseClick(button("confirmButton"))
            compare(confirmed, [["lab", "a&=", false]])
            tryCompare(wizard, "opened", false)
            compare(cancelled, 0)
            compare(wizard.currentStep, 0)
        }

        function test_requiredStepWarns() {
            open(threeSteps())
            var warning = findChild(stepItem(0), "warning")
            mouseClick(button("confirmButton"))
            compare(wizard.currentStep, 0)
            tryCompare(warning, "visible", true)
            compare(field(0).placeholderText, "")
            // About a second, then the placeholder returns.
            tryCompare(warning, "visible", false, 3000)
            compare(field(0).placeholderText, "SSID")
            compare(wizard.currentStep, 0)
            compare(confirmed.length, 0)
        }

        function test_cancelPaths_data() {
            return [{ tag: "escape" }, { tag: "outside" }, { tag: "button" }]
        }

        function test_cancelPaths(data) {
            open(threeSteps())
            tryVerify(function() { return field(0).activeFocus })
            keyClick(Qt.Key_X)
            mouseClick(button("confirmButton"))
            compare(wizard.currentStep, 1)
            if (data.tag === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.tag === "outside")
                mouseClick(root, 5, root.height - 5)
            else
                mouseClick(button("cancelButton"))
            tryCompare(wizard, "opened", false)
            compare(cancelled, 1)
            compare(confirmed.length, 0)
            compare(wizard.currentStep, 0)
        }

        function test_buttonsShareTheWidestCaption() {
            open(threeSteps(), "Сохранить и перезагрузить контроллер")
            var confirm = button("confirmButton")
            var cancel = button("cancelButton")
            compare(confirm.width, cancel.width)
            compare(wizard.maxButtonWidth, confirm.width)
            // The cancel caption is the shortest: the width comes from the longest.
            verify(cancel.width > cancel.implicitWidth)
            compare(cancel.text, "Отмена")
        }

        function test_compactLayout_data() {
            return [{ tag: "300 no keyboard", height: 300, keyboard: 0, compact: false },
                    { tag: "300 half keyboard", height: 300, keyboard: 150, compact: true },
                    { tag: "264 exactly", height: 264, keyboard: 0, compact: false },
                    { tag: "263", height: 263, keyboard: 0, compact: true }]
        }

        function test_compactLayout(data) {
            host.height = data.height
            wizard.keyboardHeightOverride = data.keyboard
            compare(wizard.compact, data.compact)
            open(threeSteps())
            compare(wizard.height, data.compact ? 100 : 248)
            compare(wizard.width, data.compact ? host.width - 32 : host.width * 3 / 4)
            var area = findChild(wizard.contentItem, "stepArea")
            var confirm = button("confirmButton")
            // The flow lays out at the next polish.
            if (data.compact) {
                // Input and buttons stand side by side on one line.
                tryVerify(function() {
                    var a = area.mapToItem(null, 0, 0)
                    var c = confirm.mapToItem(null, 0, 0)
                    return c.x > a.x + area.width && Math.abs(c.y - a.y) < confirm.height
                })
            } else {
                tryVerify(function() {
                    return confirm.mapToItem(null, 0, 0).y > area.mapToItem(null, 0, 0).y + area.height
                })
            }
        }
    }
}
