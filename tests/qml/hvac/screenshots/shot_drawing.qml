import QtQuick
import QtQuick.Layouts
import QtTest
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/Components"

// The schema drawing at each step, full width and half width, and the schema pictures.
Item {
    id: host
    width: 700
    height: 600

    WizardData { id: wizardState }

    // A margin as the pages give it: a marker waiting at the start of the path stands
    // half outside the drawing.
    Column {
        id: views
        x: 32
        spacing: 8
        WizardView { id: full; width: 610; height: 182; configs: wizardState }
        WizardView { id: half; width: 305; height: 91; configs: wizardState }
    }

    Rectangle {
        id: pictures
        y: 300
        width: 690
        height: 267
        color: "#e0e0e0"
        property alias source: picture.source
        Image { id: picture; anchors.fill: parent }
    }

    TestCase {
        name: "DrawingShots"
        when: windowShown

        function test_steps_data() {
            return [
                { tag: "start", step: "start", heater: -1, cooler: -1 },
                { tag: "heaters", step: "heaters", heater: 0, cooler: -1 },
                { tag: "coolers", step: "coolers", heater: 0, cooler: 1 },
                { tag: "fans", step: "fans", heater: 1, cooler: 2 },
                { tag: "details", step: "details", heater: 1, cooler: 0 },
                { tag: "final", step: "final", heater: 1, cooler: 1 }
            ]
        }

        function test_steps(data) {
            wizardState.heaters.selected = data.heater
            wizardState.coolers.selected = data.cooler
            wizardState.step = data.step
            if (data.step !== "start")
                tryVerify(function() { return full.progress2 > 0.3 }, 15000)
            // A window at rest draws no frame of its own: ask for one.
            views.Window.window.update()
            waitForRendering(views)
            PICTURES.take(views, "drawing_" + data.tag)
        }

        function test_pictures_data() {
            return [{ tag: "1" }, { tag: "3" }, { tag: "4" }, { tag: "5" }, { tag: "6" }]
        }

        function test_pictures(data) {
            pictures.source = "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/schema" + data.tag + ".png"
            tryCompare(picture, "status", Image.Ready)
            compare(picture.sourceSize, Qt.size(690, 267))
            pictures.Window.window.update()
            waitForRendering(pictures)
            PICTURES.take(pictures, "schema" + data.tag)
        }
    }
}
