import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import "qrc:/"
import "qrc:/Components"

// The shared components.
MainWindowCase {
    id: testCase
    name: "Components"

    Component {
        id: ipField
        IPTextField { width: 200 }
    }

    Component {
        id: openFileDialog
        OpenFileDialog { nameFilters: ["*.qml"] }
    }

    Component {
        id: blinkMarker
        BlinkMarker { text: "!" }
    }

    Component {
        id: busyRing
        BusyRing { width: 32; height: 32 }
    }

    Component {
        id: waitMessage
        VWaitMessage { width: 400; height: 100; message: "Ждите..." }
    }

    Component {
        id: numberField
        NumberField {
            property var taken: []
            width: 200
            onEntered: function (value) { taken = taken.concat([value]) }
        }
    }

    Component {
        id: numberSpinBox
        NumberSpinBox {
            property int modified: 0
            width: 200
            onValueModified: modified += 1
        }
    }

    // Edits go through the validator as typing does; the test window, not the main
    // window, takes the keys, so the edits are made on the field itself.
    // The rhythm: three fades of a second, then three of half a second, each from white to red.
    function test_blink_round() {
        var marker = createTemporaryObject(blinkMarker, window.contentItem)
        var round = marker.round
        var fades = []
        for (var i = 0; i < round.length; ++i) {
            if (round[i][0] === 0)
                fades.push({ ms: 0, last: 0 })
            fades[fades.length - 1].ms += round[i][1]
            fades[fades.length - 1].last = round[i][0]
        }
        compare(fades.map(function (f) { return f.ms }), [1000, 1000, 1000, 500, 500, 500])
        compare(fades.map(function (f) { return f.last }), [1, 1, 1, 1, 1, 1])
        // A few colour steps a second: every step redraws the whole window, which under
        // software GL costs what a large window costs to draw.
        var ms = 0
        for (i = 0; i < round.length; ++i) {
            verify(round[i][1] >= 125, "step " + i + " lasts " + round[i][1] + " ms")
            ms += round[i][1]
        }
        verify(round.length / (ms / 1000) <= 3.5, round.length + " steps in " + ms + " ms")
    }

    // Two markers shown at once change colour at the same moments, also when the second
    // began later: the window is drawn once a step, not once for each marker.
    function test_blink_markers_step_together() {
        var first = createTemporaryObject(blinkMarker, window.contentItem)
        var second = createTemporaryObject(blinkMarker, window.contentItem, { blinking: false })
        verify(first.animating)
        // Into the round, then the second one starts.
        tryVerify(function () { return first.step >= 2 }, 3000)
        second.blinking = true
        verify(second.animating)
        tryVerify(function () { return second.step === first.step })
        var taken = [{}, {}]
        var note = function (which, k) {
            return function () { taken[k][which.step] = Date.now() }
        }
        first.stepChanged.connect(note(first, 0))
        second.stepChanged.connect(note(second, 1))
        tryVerify(function () { return Object.keys(taken[1]).length >= 4 }, 5000)
        tryVerify(function () { return second.step === first.step })
        // Each step came to both at once, a few ms apart at most.
        var both = 0
        for (var step in taken[1]) {
            if (taken[0][step] === undefined)
                continue
            both += 1
            verify(Math.abs(taken[0][step] - taken[1][step]) < 50,
                   "step " + step + ": " + (taken[1][step] - taken[0][step]) + " ms apart")
        }
        verify(both >= 3, both + " steps taken by both")
    }

    // A busy ring goes round one dot a step, a few steps a second, and the window draws a
    // frame a step, not one at every vertical blank. Hidden, it rests.
    function test_busy_ring_steps_data() {
        return [{ tag: "ring" }, { tag: "wait message" }]
    }

    function test_busy_ring_steps(data) {
        var holder = createTemporaryObject(data.tag === "ring" ? busyRing : waitMessage, window.contentItem)
        var ring = data.tag === "ring" ? holder : findChild(holder, "busy")
        verify(ring !== null)
        verify(ring.stepping)
        waitForRendering(window.contentItem)
        var heads = []
        var frames = 0
        var counting = function () { frames += 1 }
        ring.headChanged.connect(function () { heads.push(ring.head) })
        window.frameSwapped.connect(counting)
        var clock = Date.now()
        tryVerify(function () { return heads.length >= 8 }, 3000)
        var seconds = (Date.now() - clock) / 1000
        window.frameSwapped.disconnect(counting)
        verify(heads.length / seconds <= 9, heads.length + " steps in " + seconds + " s")
        verify(frames <= heads.length + 2, frames + " frames for " + heads.length + " steps")
        for (var i = 1; i < heads.length; ++i)
            compare(heads[i], (heads[i - 1] + 1) % ring.steps)
        holder.visible = false
        verify(!ring.stepping)
        var count = heads.length
        wait(400)
        compare(heads.length, count)
    }

    // The marker walks its colours from white to red, one change per step, not one per frame.
    function test_blink_steps() {
        var marker = createTemporaryObject(blinkMarker, window.contentItem)
        verify(marker.animating)
        var seen = [String(marker.color)]
        var changes = 0
        var clock = Date.now()
        marker.colorChanged.connect(function () { changes += 1; seen.push(String(marker.color)) })
        // The first fade, up to the white that starts the second.
        tryVerify(function () { return changes >= 3 }, 5000)
        var seconds = (Date.now() - clock) / 1000
        compare(seen.slice(0, 4), [String(Qt.color("white")), String(Qt.rgba(1, 0.5, 0.5, 1)),
                                   String(Qt.color("red")), String(Qt.color("white"))])
        // The fade lasts its second, in three colours.
        verify(seconds > 0.8, "the first fade took " + seconds + " s")
        verify(changes / seconds < 10, changes + " changes in " + seconds + " s")
        marker.visible = false
        verify(!marker.animating)
        compare(marker.color, Qt.color("white"))
    }

    // Types `text` over what `field` holds, as a user does, and ends with Enter.
    function typeOver(field, text) {
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
        keyClick(Qt.Key_Return)
    }

    // What a number field cannot take is refused with its reason, in the user's language,
    // and never turned into another number; what it can take comes out as typed.
    function test_number_field_data() {
        return [
            { tag: "1e9 beyond 0..10", from: 0, to: 10, text: "1e9", reason: "Допустимо от 0 до 10" },
            { tag: "19 beyond 0..10", from: 0, to: 10, text: "19", reason: "Допустимо от 0 до 10" },
            { tag: "7.5 within 0..10", from: 0, to: 10, text: "7.5", value: 7.5 },
            { tag: "an exponent within the bounds", from: 0, to: 4095, decimals: 0, text: "1e3", value: 1000 },
            { tag: "a decimal comma", text: "1,5", value: 1.5 },
            // A Russian user writes a decimal comma; an English one may part thousands with it.
            { tag: "a decimal comma before three digits", text: "1,500", value: 1.5 },
            { tag: "English, a decimal comma", text: "1,5", lang: "en", value: 1.5 },
            { tag: "English, a comma that may part thousands", text: "1,500", lang: "en",
              reason: "Write the decimal part after a point" },
            { tag: "English, a point", text: "2.25", lang: "en", value: 2.25 },
            { tag: "a comma and a point", text: "1,500.5", reason: "Это не число" },
            { tag: "a comma and an exponent", text: "2,5e1", value: 25 },
            { tag: "letters", text: "12abc", reason: "Это не число" },
            { tag: "emptied", from: 0, to: 10, text: "", reason: "Введите число" },
            { tag: "a third decimal", decimals: 2, text: "2.555", reason: "Знаков после запятой — не больше 2" },
            { tag: "a trailing zero", decimals: 2, text: "2.50", value: 2.5 },
            // Counted in the text: a large number's third decimal is no rounding noise.
            { tag: "a large number's third decimal", decimals: 2, text: "1234567.891",
              reason: "Знаков после запятой — не больше 2" },
            { tag: "the largest with a third decimal", decimals: 2, text: "9999999.999",
              reason: "Знаков после запятой — не больше 2" },
            { tag: "a large number's two decimals", decimals: 2, text: "9999999,99", value: 9999999.99 },
            { tag: "decimals moved by the exponent", decimals: 1, text: "1.25e1", value: 12.5 },
            { tag: "decimals made by the exponent", decimals: 2, text: "1e-3", reason: "Знаков после запятой — не больше 2" },
            { tag: "a fraction for a whole number", from: 0, to: 1000, decimals: 0, text: "3.5",
              reason: "Нужно целое число" },
            { tag: "below a lower bound alone", from: 0, text: "-1", reason: "Допустимо не меньше 0" },
            { tag: "above an upper bound alone", to: 65535, decimals: 0, text: "70000",
              reason: "Допустимо не больше 65535" },
            { tag: "negative, unbounded", text: "-40", value: -40 },
            { tag: "English", from: 0, to: 10, text: "1e9", lang: "en", reason: "Allowed: from 0 to 10" },
            { tag: "English, letters", text: "x", lang: "en", reason: "This is not a number" }
        ]
    }

    function test_number_field(data) {
        INFO.applayTranslator(data.lang !== undefined ? data.lang : "ru")
        var props = { text: "5" }
        for (var key of ["from", "to", "decimals"]) {
            if (data[key] !== undefined)
                props[key] = data[key]
        }
        var field = createTemporaryObject(numberField, window.contentItem, props)
        typeOver(field, data.text)
        compare(field.text, data.text, "the text stays as typed")
        var frame = findNamed(field, "refusedFrame")
        if (data.reason !== undefined) {
            verify(field.refused)
            compare(field.reason, data.reason)
            verify(isNaN(field.value))
            compare(field.taken, [])
            verify(frame.visible)
            var tip = field.reasonLine
            verify(tip.visible)
            compare(findChild(tip, "entryReasonText").text, data.reason)
            // Typing again takes the mark away until editing ends again.
            keyClick("1")
            verify(!field.refused)
            verify(!frame.visible)
            verify(!tip.visible)
        } else {
            verify(!field.refused)
            compare(field.reason, "")
            compare(field.taken, [data.value])
            verify(!frame.visible)
        }
        INFO.applayTranslator("ru")
    }

    // A spin box takes a typed number as it is or keeps its value, with the reason: never
    // the number cut to fit or moved into range.
    function test_number_spin_box_data() {
        return [
            { tag: "beyond the range", text: "1500", value: 10, reason: "Допустимо от 0 до 1000" },
            { tag: "letters", text: "1a", value: 10, reason: "Это не число" },
            { tag: "a fraction", text: "2.5", value: 10, reason: "Нужно целое число" },
            { tag: "within", text: "500", value: 500 }
        ]
    }

    function test_number_spin_box(data) {
        var box = createTemporaryObject(numberSpinBox, window.contentItem, { from: 0, to: 1000, value: 10 })
        typeOver(box.contentItem, data.text)
        compare(box.value, data.value)
        if (data.reason !== undefined) {
            verify(box.refused)
            compare(box.reason, data.reason)
            compare(box.modified, 0)
            verify(findNamed(box, "refusedFrame").visible)
            verify(box.reasonLine.visible)
            // The box shows what was typed beside its reason; a step goes on from the value
            // it kept, and shows that.
            compare(box.contentItem.text, data.text)
            box.increase()
            compare(box.value, 11)
            compare(box.contentItem.text, "11")
            verify(!box.refused)
        } else {
            verify(!box.refused)
            compare(box.modified, 1)
            compare(box.contentItem.text, data.text)
        }
        // What is typed and not yet taken is judged when asked, as an editor's OK does.
        box.contentItem.text = "2000"
        verify(!box.commit())
        verify(box.refused)
        box.contentItem.text = "20"
        verify(box.commit())
        compare(box.value, 20)
    }

    Component {
        id: labelledFields
        Column {
            property alias label: label
            property alias field: field
            property alias box: box
            property alias other: other
            spacing: 4
            Label { id: label; text: "Адрес:" }
            NumberField { id: field; width: 120; from: 1; to: 247; decimals: 0; text: "1" }
            NumberSpinBox { id: box; width: 160; from: 0; to: 7 }
            NumberField { id: other; width: 120; text: "5" }
        }
    }

    function rectOf(item) {
        var p = item.mapToItem(window.contentItem, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }

    function overlap(a, b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
    }

    // A refusal's reason stands under its field, clear of the label above it, for as long as
    // the entry is refused: the focus going elsewhere, or time passing, does not take it away.
    function test_reason_stays_under_field_data() {
        return [{ tag: "number field", entry: "field", text: "300", reason: "Допустимо от 1 до 247" },
                { tag: "spin box", entry: "box", text: "1e9", reason: "Допустимо от 0 до 7" }]
    }

    function test_reason_stays_under_field(data) {
        var form = createTemporaryObject(labelledFields, window.contentItem, { x: 20, y: 20 })
        var entry = form[data.entry]
        typeOver(data.entry === "box" ? entry.contentItem : entry, data.text)
        mouseClick(form.other)
        tryVerify(function () { return form.other.activeFocus })
        var tip = entry.reasonLine
        verify(entry.refused)
        verify(tip.visible)
        var text = findChild(tip, "entryReasonText")
        compare(text.text, data.reason)
        var shown = rectOf(text)
        var field = rectOf(entry)
        verify(shown.y >= field.y + field.height, "the reason stands under the field")
        verify(!overlap(shown, rectOf(form.label)), "the label stays clear")
        verify(shown.x < field.x + field.width && shown.x + shown.width > field.x)
        // Longer than a tooltip stayed once the focus had gone (one row is enough: both
        // carry the same reason).
        if (data.entry === "field") {
            wait(4200)
            verify(tip.visible)
        }
        // A page over it hides it, and it is back with the page.
        form.visible = false
        verify(!tip.visible)
        form.visible = true
        verify(tip.visible)
    }

    function test_ip_edits_data() {
        return [
            { tag: "delete last digit", start: "192.168.1.1", from: 10, to: 11, result: "192.168.1." },
            { tag: "delete a dot", start: "192.168.1.1", from: 9, to: 10, result: "192.168.1.1" },
            { tag: "type one digit into empty", start: "", at: 0, insert: "1", result: "" },
            { tag: "part above 255", start: "192.168.1.25", at: 12, insert: "6", result: "192.168.1.25" },
            { tag: "fill the last part", start: "192.168.1.", at: 10, insert: "7", result: "192.168.1.7" },
            { tag: "letter", start: "192.168.1.", at: 10, insert: "a", result: "192.168.1." }
        ]
    }

    function test_ip_edits(data) {
        var field = createTemporaryObject(ipField, window.contentItem)
        field.text = data.start
        if (data.insert !== undefined)
            field.insert(data.at, data.insert)
        else
            field.remove(data.from, data.to)
        compare(field.text, data.result)
    }

    // How editing ends, as a user ends it: the field emits no editingFinished for a text its
    // validator does not accept, so each of these must take back what is not an address.
    function finishEditing(how, field, other) {
        if (how === "tab")
            keyClick(Qt.Key_Tab)
        else if (how === "return")
            keyClick(Qt.Key_Return)
        else if (how === "enter")
            keyClick(Qt.Key_Enter)
        else
            mouseClick(other)
        tryVerify(function () { return how === "return" || how === "enter" || !field.activeFocus })
    }

    function test_ip_incomplete_taken_back_data() {
        var rows = []
        var ways = ["tab", "return", "enter", "click elsewhere"]
        var edits = [
            // One edit, refused ones between: BackSpace into the dot is refused.
            { name: "last digit", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_Backspace], shown: "10.0.0.",
              result: "10.0.0.1" },
            // Two parts emptied one after the other: every edit since the whole address goes.
            { name: "two parts", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_Left, Qt.Key_Backspace],
              shown: "10.0..", result: "10.0.0.1" },
            // Whole again before the end: nothing is taken back.
            { name: "retyped", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_7], shown: "10.0.0.7",
              result: "10.0.0.7" },
            // Whole, then half again: back to the last whole address, not to the first.
            { name: "retyped then emptied", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_7, Qt.Key_Left,
                                                   Qt.Key_Left, Qt.Key_Backspace],
              shown: "10.0..7", result: "10.0.0.7" }
        ]
        for (var i = 0; i < edits.length; ++i) {
            for (var j = 0; j < ways.length; ++j)
                rows.push({ tag: edits[i].name + ", " + ways[j], keys: edits[i].keys, shown: edits[i].shown,
                            result: edits[i].result, how: ways[j] })
        }
        return rows
    }

    function test_ip_incomplete_taken_back(data) {
        var field = createTemporaryObject(ipField, window.contentItem)
        var other = createTemporaryObject(ipField, window.contentItem, { y: 60 })
        field.text = "10.0.0.1"
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        for (var i = 0; i < data.keys.length; ++i)
            keyClick(data.keys[i])
        compare(field.text, data.shown)
        finishEditing(data.how, field, other)
        compare(field.text, data.result)
        verify(field.acceptableInput)
    }

    // A text the page set is no edit of the user's: it stays, whole or not.
    function test_ip_set_text_stays() {
        var field = createTemporaryObject(ipField, window.contentItem)
        var other = createTemporaryObject(ipField, window.contentItem, { y: 60 })
        field.text = "10.0.0."
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        mouseClick(other)
        tryVerify(function () { return !field.activeFocus })
        compare(field.text, "10.0.0.")
    }

    // The open dialogs' list opens on whole rows, the file chosen before in view: Qt's own
    // list scrolls just far enough to show that file and cuts the top row through.
    function test_file_list_opens_on_whole_rows_data() {
        return [
            { tag: "nothing chosen", chosen: -1 },
            { tag: "a file in the middle", chosen: 12 },
            { tag: "the last file", chosen: 24 }
        ]
    }

    function test_file_list_opens_on_whole_rows(data) {
        // 25 pages: more than the list shows at once.
        var folder = Qt.resolvedUrl("../../../qml/vcontrol/Components")
        var dialog = createTemporaryObject(openFileDialog, window.contentItem, { currentFolder: folder })
        var list = null
        var opened = function () {
            list = dialog.fileList()
            return list !== null && list.count === 25 && !dialog.aligner.running
        }
        if (data.chosen >= 0) {
            dialog.open()
            tryVerify(opened, 5000)
            var chosen = list.model.get(data.chosen, "fileUrl")
            dialog.close()
            tryVerify(function () { return !dialog.visible })
            dialog.selectedFile = chosen
        }
        dialog.open()
        tryVerify(opened, 5000)
        compare(list.currentIndex, Math.max(0, data.chosen))
        var row = list.contentHeight / list.count
        var top = (list.contentY - list.originY) / row
        verify(list.height < list.contentHeight, "the list scrolls")
        fuzzyCompare(top, Math.round(top), 0.01)
        var current = Math.max(0, data.chosen)
        verify(current >= Math.round(top) && (current + 1) * row <= list.contentY - list.originY + list.height + 0.5,
               "row " + current + " is in view from row " + top)
        dialog.close()
    }

    function test_correctIPAddress_data() {
        return [
            { tag: "two parts", text: "192.168", result: "192.168.0.0" },
            { tag: "part above 255", text: "300.1.2.3", result: "0.1.2.3" },
            { tag: "five parts", text: "1.2.3.4.5", result: "1.2.3.4" },
            { tag: "empty", text: "", result: "0.0.0.0" },
            { tag: "empty part", text: "1..3.4", result: "1.0.3.4" }
        ]
    }

    function test_correctIPAddress(data) {
        var field = createTemporaryObject(ipField, window.contentItem)
        // Set past the validator, as a value restored from elsewhere would be.
        field.validator = null
        field.text = data.text
        compare(field.correctIPAddress(), data.result)
    }

    Component {
        id: titleButton
        TitleBarButton { }
    }

    function test_title_button_colours_data() {
        return [
            { tag: "dark", close: false, hover: "#505050", pressed: "#707070" },
            { tag: "close", close: true, hover: "#e81123", pressed: "#f1707a" }
        ]
    }

    function test_title_button_colours(data) {
        var button = createTemporaryObject(titleButton, window.contentItem,
                                           { isCloseButton: data.close, iconSource: "qrc:/resources/close.svg" })
        var clicks = createTemporaryObject(spyComponent, testCase, { target: button, signalName: "clicked" })
        compare(button.width, 30)
        compare(button.height, 30)
        compare(Qt.colorEqual(button.hoverColor, data.hover), true)
        compare(Qt.colorEqual(button.pressedColor, data.pressed), true)
        mouseMove(button, 15, 15)
        tryVerify(function () { return Qt.colorEqual(button.color, data.hover) })
        mousePress(button, 15, 15)
        tryVerify(function () { return Qt.colorEqual(button.color, data.pressed) })
        mouseRelease(button, 15, 15)
        compare(clicks.count, 1)
        mouseMove(window.contentItem, 300, 300)
        tryVerify(function () { return button.color.a === 0 })
    }

    function test_title_button_light_theme() {
        var button = createTemporaryObject(titleButton, window.contentItem)
        button.Universal.theme = Universal.Light
        verify(Qt.colorEqual(button.hoverColor, "#e5e5e5"))
        verify(Qt.colorEqual(button.pressedColor, "#cccccc"))
    }

    function tipOf(button) {
        for (var i = 0; i < button.data.length; ++i) {
            if (button.data[i].delay !== undefined)
                return button.data[i]
        }
        return null
    }

    function test_title_button_tooltip() {
        var button = createTemporaryObject(titleButton, window.contentItem, { tooltip: "" })
        var tip = tipOf(button)
        compare(tip.delay, 1000)
        mouseMove(button, 10, 10)
        compare(tip.visible, false)
        // The same hover with a text shows it, so the silence above is the empty text's.
        button.tooltip = "Закрыть"
        tryCompare(tip, "visible", true, 3000)
        compare(tip.text, "Закрыть")
        mouseMove(window.contentItem, 300, 300)
    }

    Component {
        id: spyComponent
        SignalSpy { }
    }

    Component {
        id: comboComponent
        ComboBoxEx { model: ["a", "b", "c"] }
    }

    function test_combo_opens_under_box() {
        var box = createTemporaryObject(comboComponent, window.contentItem)
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        compare(box.popup.y, box.height - 1)
        box.popup.close()
    }

    Component {
        id: popupComponent
        ValueEditPopup {
            contentItem: Item { implicitHeight: 101 }
        }
    }

    function test_value_popup() {
        var popup = createTemporaryObject(popupComponent, window.contentItem, { varModel: { name: "v" } })
        popup.open()
        tryCompare(popup, "opened", true)
        compare(popup.varModel.name, "v")
        compare(popup.width, Math.round(window.width * 3 / 4))
        compare(popup.x, Math.round((window.width - popup.width) / 2))
        compare(popup.y, Math.round((window.height - popup.height) / 2))
        verify(popup.modal)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        popup.open()
        tryCompare(popup, "opened", true)
        // A press beside it closes it, once it is no longer the second press of the double
        // click that may have opened it.
        mouseClick(window.contentItem, 2, window.height - 2)
        verify(popup.opened)
        tryCompare(popup, "settling", false)
        mouseClick(window.contentItem, 2, window.height - 2)
        tryCompare(popup, "visible", false)
    }

    Component {
        id: waitComponent
        VWaitMessage { width: 400; height: 100 }
    }

    function test_wait_message() {
        var w = createTemporaryObject(waitComponent, window.contentItem, { message: "Ждите" })
        verify(w.indicator)
        compare(w.message, "Ждите")
        w.indicator = false
        verify(!w.indicator)
    }

    function test_error_page_type_name() {
        var page = pushPage("qrc:/ErrorMsg.qml")
        verify(String(page).indexOf("ErrorMsg") === 0, String(page))
        compare(page.title, "Внимание.")
        compare(page.msgTitle, "Заголовок сообщения")
        compare(page.msgDetail, "Подробно")
    }
}
