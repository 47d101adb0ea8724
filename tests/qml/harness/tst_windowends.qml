import QtQuick
import QtTest

// The windows a suite drops (WINDOWS): one made by createObject(null) goes whole, its pages'
// ends once, though a garbage collection runs in them while nobody names the window.
TestCase {
    id: testCase
    name: "WindowEnds"

    property int ends: 0
    property var window: null

    Component {
        id: windowComponent
        CollectingWindow {}
    }

    function open() {
        window = windowComponent.createObject(null, { record: testCase })
        verify(window)
    }

    function drop(how) {
        var old = window
        window = null
        if (how === "later")
            WINDOWS.dropLater(old)
        else
            WINDOWS.drop(old)
    }

    function test_drop_data() {
        return [
            // Gone in a wait that runs after its dropper returned: only the helper holds it.
            { tag: "later", how: "later" },
            { tag: "waited for", how: "now" }
        ]
    }

    function test_drop(data) {
        ends = 0
        for (var i = 0; i < 3; ++i) {
            open()
            drop(data.how)
            WINDOWS.settle()
        }
        compare(ends, 3)
    }
}
