import QtQuick
import QtTest
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/Components"

TestCase {
    id: test
    name: "WizardData"

    readonly property string icons: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/svg/"
    property var state: null

    Component {
        id: wizardData
        WizardData {}
    }

    function init() {
        state = createTemporaryObject(wizardData, test)
    }

    function test_fresh() {
        compare(state.step, "start")
        compare(state.heaters.selected, -1)
        compare(state.coolers.selected, -1)
        compare(state.fans.selected, 0)
        compare(state.pwms.selected, 0)
        for (var m of [state.heaters, state.coolers, state.fans, state.pwms])
            compare(m.choosed, -1)
        compare(state.pwms.limit, 3)
        compare(state.heaters.count, 2)
        compare(state.coolers.count, 3)
        compare(state.pwms.count, 5)
        // The tenth letter is a Latin c, as the controller's texts have it.
        compare(state.heaters.get(0).name.charCodeAt(9), 0x63)
        compare(state.fans.image, icons + "icon_fan.svg")
    }

    // Members named by the step are reset to row 0 and nothing chosen; other steps touch nothing.
    function test_initStep_data() {
        return [
            { tag: "heaters", id: "heaters", reset: "heaters" },
            { tag: "coolers", id: "coolers", reset: "coolers" },
            { tag: "fans", id: "fans", reset: "fans" },
            { tag: "pwms", id: "pwms", reset: "pwms" },
            { tag: "details", id: "details", reset: "" },
            { tag: "start", id: "start", reset: "" }
        ]
    }

    function test_initStep(data) {
        var names = ["heaters", "coolers", "fans", "pwms"]
        for (var name of names) {
            state[name].selected = 1
            state[name].choosed = 1
        }
        state.initStep(data.id)
        compare(state.step, data.id)
        for (name of names) {
            compare(state[name].selected, name === data.reset ? 0 : 1, name)
            compare(state[name].choosed, name === data.reset ? -1 : 1, name)
        }
    }

    function test_image_data() {
        return [
            { tag: "heater none", member: "heaters", selected: -1, image: "icon_empty.svg" },
            { tag: "electric", member: "heaters", selected: 0, image: "icon_electro_heater.svg" },
            { tag: "water", member: "heaters", selected: 1, image: "icon_water_heater.svg" },
            { tag: "heater past the rows", member: "heaters", selected: 2, image: "icon_empty.svg" },
            { tag: "cooler none", member: "coolers", selected: -1, image: "icon_empty.svg" },
            { tag: "no cooler", member: "coolers", selected: 0, image: "" },
            { tag: "freon", member: "coolers", selected: 1, image: "icon_freon_cooler.svg" },
            { tag: "liquid", member: "coolers", selected: 2, image: "icon_water_cooler.svg" }
        ]
    }

    function test_image(data) {
        state[data.member].selected = data.selected
        compare(state[data.member].image, data.image === "" ? "" : icons + data.image)
    }

    function test_chooseSelected() {
        state.coolers.selected = 2
        state.coolers.chooseSelected()
        compare(state.coolers.choosed, 2)
        state.fans.chooseSelected()
        compare(state.fans.choosed, 0)
    }

    function test_slice_data() {
        return [
            { tag: "2", limit: 2, values: [1, 2] },
            { tag: "3", limit: 3, values: [1, 2, 3] },
            { tag: "5", limit: 5, values: [1, 2, 3, 4, 5] }
        ]
    }

    function test_slice(data) {
        state.pwms.limit = data.limit
        var rows = state.pwms.slice()
        compare(rows.map(function(r) { return r.value }), data.values)
        compare(rows[0].text, "ШИМ. Одна секция")
    }

    // A binding over slice() follows the limit.
    function test_sliceBindingFollowsLimit() {
        var holder = createTemporaryQmlObject(
            "import QtQuick; QtObject { property var s; property var rows: s.pwms.slice() }", test)
        holder.s = state
        compare(holder.rows.length, 3)
        state.pwms.limit = 5
        compare(holder.rows.length, 5)
    }
}
