import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import "qrc:/Components"

// The rules the picture runs check, on small scenes with one fault each.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: fits
        Item {
            anchors.fill: parent
            Label { x: 10; y: 10; text: "Короткий" }
            Button { x: 10; y: 40; text: "Кнопка" }
        }
    }
    Component {
        id: elided
        Item {
            anchors.fill: parent
            Label { x: 10; y: 10; width: 60; elide: Text.ElideRight; text: "Длинное название прибора" }
        }
    }
    Component {
        id: elidedMayElide
        Item {
            anchors.fill: parent
            Label {
                property bool mayElide: true
                x: 10; y: 10; width: 60; elide: Text.ElideRight; text: "Длинное название прибора"
            }
        }
    }
    Component {
        id: wider
        Item {
            anchors.fill: parent
            Label { x: 10; y: 10; width: 60; text: "Длинное название прибора" }
        }
    }
    Component {
        id: outsideText
        Item {
            anchors.fill: parent
            Label { x: 340; y: 10; text: "Длинное название прибора" }
        }
    }
    Component {
        id: outsideControl
        Item {
            anchors.fill: parent
            Button { x: 350; y: 250; width: 100; text: "Далее" }
        }
    }
    Component {
        id: cutByClip
        Item {
            anchors.fill: parent
            Item {
                x: 10; y: 10; width: 80; height: 30
                clip: true
                Label { text: "Длинное название прибора" }
            }
        }
    }
    Component {
        id: overflowsButton
        Item {
            anchors.fill: parent
            Button {
                x: 10; y: 10; width: 60
                contentItem: Label { text: "Прочитать из устройства" }
            }
        }
    }
    Component {
        id: captionBesideControl
        Item {
            anchors.fill: parent
            ComboBox {
                x: 100; y: 10; width: 150
                model: ["Ток"]
                Label { anchors.right: parent.left; anchors.rightMargin: 5; text: "Uin1" }
            }
        }
    }
    Component {
        id: scrolledList
        Item {
            anchors.fill: parent
            ListView {
                y: 100
                width: 200; height: 150
                model: 30
                delegate: Button { width: 200; text: "Строка " + index }
            }
        }
    }
    // "Отмена" is a catalogue text with an English line ("Cancel").
    Component {
        id: catalogueText
        Item {
            anchors.fill: parent
            Label { x: 10; y: 10; text: "Отмена" }
        }
    }
    Component {
        id: translated
        Item {
            anchors.fill: parent
            Label { x: 10; y: 10; text: qsTranslate("DevInfoForm.ui", "Отмена") }
        }
    }
    Component {
        id: fieldTooNarrow
        Item {
            anchors.fill: parent
            TextField { x: 10; y: 10; width: 80; text: "Управление вентиляционным агрегатом" }
        }
    }

    Component {
        id: rows
        ListView {
            anchors.fill: parent
            spacing: 4
            model: 5
            delegate: Rectangle {
                width: 200
                height: 20
                color: "grey"
                Label { text: "Строка " + index }
            }
        }
    }
    // A table whose status column is too narrow for some statuses: as a wrapped status
    // would, those rows are taller than the rest; a refused entry grows its row by its reason.
    Component {
        id: table
        ListView {
            id: tableView
            property bool evenRows: true
            // None: as wide as the status.
            property int statusWidth: -1
            property int refusedRow: -1
            anchors.fill: parent
            spacing: 5
            model: ["Ok", "обрыв датчика, ошибка преобразования", "Ok"]
            delegate: RowLayout {
                required property int index
                required property string modelData
                width: tableView.width
                spacing: 10
                NumberField {
                    Layout.preferredWidth: 60
                    from: 0
                    to: 10
                    text: "1"
                    Component.onCompleted: if (index === tableView.refusedRow) show("99")
                }
                Label {
                    Layout.preferredWidth: tableView.statusWidth > 0 ? tableView.statusWidth : implicitWidth
                    Layout.minimumHeight: 32
                    Layout.alignment: Qt.AlignTop
                    wrapMode: Text.WordWrap
                    text: modelData
                }
            }
        }
    }
    // A text whose box grows for a while after the scene is made, step by step on a timer,
    // as a row does whose width or values arrive after it is drawn.
    Component {
        id: growing
        Item {
            anchors.fill: parent
            Label {
                id: growingLabel
                x: 10
                y: 10
                width: 20
                text: "Длинное название прибора"
            }
            Timer {
                interval: 30
                repeat: true
                running: growingLabel.width < 300
                onTriggered: growingLabel.width += 40
            }
        }
    }

    TestCase {
        name: "PictureCheck"
        when: windowShown

        function test_rules_data() {
            return [
                { tag: "all fits", scene: fits, found: [] },
                { tag: "elided", scene: elided, found: ["Label \"Длинное название прибора\"", "elided"] },
                { tag: "elided where the page allows it", scene: elidedMayElide, found: [] },
                { tag: "wider than its box", scene: wider, found: ["wider than its box"] },
                { tag: "text outside the window", scene: outsideText, found: ["outside the window"] },
                { tag: "control partly outside", scene: outsideControl, found: ["Button \"Далее\"", "partly outside the window"] },
                { tag: "cut by a container", scene: cutByClip, found: ["cut by its container"] },
                { tag: "text wider than its button", scene: overflowsButton, found: ["overflows the control"] },
                { tag: "caption beside a control", scene: captionBesideControl, found: [] },
                { tag: "rows scrolled out of a list", scene: scrolledList, found: [] },
                { tag: "text longer than its field", scene: fieldTooNarrow, found: ["does not fit its field"] },
                { tag: "catalogue text in Russian", scene: catalogueText, found: [] },
                { tag: "catalogue text in English", scene: catalogueText, lang: "en",
                  found: ["Label \"Отмена\"", "Russian, while the catalogue in use has \"Cancel\""] },
                { tag: "catalogue text the page keeps Russian", scene: catalogueText, lang: "en", kept: ["Отмена"], found: [] },
                { tag: "catalogue text translated", scene: translated, lang: "en", found: [] }
            ]
        }

        function cleanup() {
            INFO.applayTranslator("ru")
        }

        function test_rules(data) {
            INFO.applayTranslator(data.lang !== undefined ? data.lang : "ru")
            const scene = createTemporaryObject(data.scene, root)
            waitForItemPolished(scene)
            const problems = PICTURES.problems(root, data.kept !== undefined ? data.kept : [])
            if (data.found.length === 0) {
                compare(problems.length, 0, problems.join("; "))
                return
            }
            // One line names the item, with the file that declared it, and what is wrong.
            const named = problems.filter(function(line) {
                return data.found.every(function(part) { return line.indexOf(part) >= 0 })
                        && line.indexOf("tst_picturecheck.qml") >= 0
            })
            verify(named.length > 0, problems.join("; "))
        }

        // Rows of a list follow each other at its spacing; a row that grew while the list has
        // not yet moved the rows after it overlaps the next, one that shrank leaves a gap.
        function test_rowsOfAList_data() {
            return [{ tag: "at rest", height: 20, found: [] },
                    { tag: "a row grown", height: 40, found: ["rows 1 and 2 overlap by 20"] },
                    { tag: "a row shrunk", height: 8, found: ["rows 1 and 2 apart by 12"] }]
        }

        function test_rowsOfAList(data) {
            const list = createTemporaryObject(rows, root)
            waitForItemPolished(list)
            // Measured before the list's next layout, as a picture taken at once would be.
            list.itemAtIndex(1).height = data.height
            const problems = PICTURES.problems(root)
            compare(problems.length, data.found.length, problems.join("; "))
            for (var i = 0; i < data.found.length; ++i)
                verify(problems[i].indexOf(data.found[i]) >= 0, problems[i])
            // Once laid out again, the rows follow each other.
            waitForItemPolished(list)
            compare(PICTURES.problems(root), [])
        }

        // The rows of a table are of one height: a status wrapped in a narrow column makes
        // its row taller for no reason the user can see; a refused entry's reason may.
        function test_rowsOfATable_data() {
            return [{ tag: "a status wraps", statusWidth: 160, refusedRow: -1, found: ["row 1 is"] },
                    { tag: "every status on one line", statusWidth: -1, refusedRow: -1, found: [] },
                    { tag: "a refused entry's reason", statusWidth: -1, refusedRow: 1, found: [] }]
        }

        function test_rowsOfATable(data) {
            const list = createTemporaryObject(table, root, { "statusWidth": data.statusWidth,
                                                               "refusedRow": data.refusedRow })
            waitForItemPolished(list)
            if (data.refusedRow >= 0)
                tryVerify(function () { return list.itemAtIndex(data.refusedRow).height > list.itemAtIndex(0).height },
                          5000, "the reason takes room in its row")
            waitForItemPolished(list)
            const problems = PICTURES.problems(root)
            compare(problems.length, data.found.length, problems.join("; "))
            for (var i = 0; i < data.found.length; ++i)
                verify(problems[i].indexOf(data.found[i]) >= 0, problems[i])
        }

        // A picture is taken once the scene has come to rest: a box still growing is not
        // pictured half-way.
        function test_picturedAtRest() {
            createTemporaryObject(growing, root)
            var told = ""
            try {
                PICTURES.take(root, "growing")
            } catch (e) {
                told = String(e.message)
            }
            compare(told, "")
        }

        // A picture named for a window size is of a window at that size; a name that tells
        // none is taken at any size.
        function test_size_in_the_name_data() {
            return [
                { tag: "named 1920, 400 wide", name: "scene_ru_1920", refused: true },
                { tag: "named 1920 held, 400 wide", name: "scene_held_ru_1920", refused: true },
                { tag: "named 800, 400 wide", name: "scene_en_800", refused: false },
                { tag: "no size named", name: "scene_en", refused: false },
                { tag: "a number that is no size", name: "scene_18000_en", refused: false }
            ]
        }

        function test_size_in_the_name(data) {
            const scene = createTemporaryObject(fits, root)
            waitForItemPolished(scene)
            var told = ""
            try {
                PICTURES.take(root, data.name)
            } catch (e) {
                told = String(e.message)
            }
            if (data.refused)
                verify(told.indexOf("named for a window 1920 wide, taken 400 wide") >= 0, told)
            else
                compare(told, "")
        }
    }
}
