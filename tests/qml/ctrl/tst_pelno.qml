import QtQuick
import QtTest
import "qrc:/Devices/Pelna/datasource.js" as JSL_Pelna

// The Pelno parameter description, as written and as the real data source takes it.
TestCase {
    name: "PelnoDescription"

    // [default, min, max] per digit; groups C to F are alike.
    readonly property var groups: ({
        "A": [[0, 0, 3], [0, 0, 3], [0, 0, 30], [0, 0, 100], [3, 0, 7], [6, 0, 16], [3, 0, 16], [0, 0, 4]],
        "B": [[15, 15, 30], [35, 30, 255], [40, 0, 50], [90, 50, 100], [0, 0, 50], [99, 50, 100], [1, 0, 3], [10, 0, 63]],
        "U": [[0, 0, 255], [10, 0, 20], [15, 5, 30], [20, 0, 100], [100, 0, 100], [0, 0, 100], [20, 0, 100], [0, 65535, 0]]
    })

    function cleanup() {
        DATA.clear()
    }

    function test_entries_data() {
        var rows = []
        var letters = "ABCDEFU"
        for (var g = 0; g < letters.length; g++) {
            for (var d = 0; d < 8; d++) {
                var spec = groups[letters[g]] ? groups[letters[g]][d] : [0, 0, 255]
                rows.push({ tag: letters[g] + d, index: g * 8 + d, letter: letters[g], digit: d,
                            register: 50000 + 8 * g + d, type: g === 0 ? "uchar" : "short",
                            value: spec[0], min: spec[1], max: spec[2] })
            }
        }
        return rows
    }

    function test_entries(data) {
        var e = JSL_Pelna.pelno.data[data.index]
        compare(e.name, "Параметр " + data.letter + data.digit)
        // Latin letters, not the Cyrillic ones that look alike.
        compare(e.name.charCodeAt(e.name.length - 2), data.letter.charCodeAt(0))
        compare(e.group, "Группа параметров " + data.letter)
        compare(e.type, data.type)
        compare(e.value, data.value)
        compare(e.min, data.min)
        compare(e.max, data.max)
        compare(e.source, { "modbus": { "register": data.register } })
        compare(Object.keys(e).sort(), ["description", "group", "max", "min", "name", "source", "type", "value"])
        if ("CDEF".indexOf(data.letter) >= 0)
            compare(e.description, "Параметр свободного назначения")
    }

    function test_wholeTable() {
        compare(JSL_Pelna.pelno.data.length, 56)
        compare(JSL_Pelna.pelno.data[50].description, "Время автовыхода из вспомогательных меню, сек")
    }

    function test_dataSourceTakesIt() {
        verify(DATA.loadFromObj(JSON.parse(JSON.stringify(JSL_Pelna.pelno))))
        compare(DATA.varList.length, 56)
        compare(DATA.variable("Параметр A4").dataType, 37)
        compare(DATA.variable("Параметр B1").dataType, 33)
        compare(DATA.variable("Параметр B5").value, 99)
        // The panel's own U7 range reaches the table unchanged.
        var u7 = DATA.variable("Параметр U7").getRangeValue()
        compare(u7.min, 65535)
        compare(u7.max, 0)
        compare(DATA.variable("Параметр C3").getProperty("group"), "Группа параметров C")
    }
}
