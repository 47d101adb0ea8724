import QtQuick
import QtTest

// What every page sees of the two modules; `imports` is the page's import order and
// `otherHost` a page that imports them the other way round.
TestCase {
    id: checks

    property string imports
    property string otherHost

    function make(body) {
        return Qt.createQmlObject(imports + "import QtQuick\n" + body, checks)
    }

    function test_rights() {
        const o = make("QtObject { property var r: [CloudMember.Owner, CloudMember.Admin, CloudMember.AdvancedUser, CloudMember.User, CloudMember.Newbie, CloudMember.Exile] }")
        compare(o.r, [15, 7, 3, 1, 0, -1])
        o.destroy()
    }

    function test_deviceStates() {
        const o = make("QtObject { property var s: [CloudDevice.InitializationRequired, CloudDevice.Ready, CloudDevice.Undetermited] }")
        compare(o.s, [0, 6, -1])
        o.destroy()
    }

    function test_placeholdersAreCreatable_data() {
        return [{ tag: "CloudGroup" }, { tag: "CloudResource" }]
    }

    function test_placeholdersAreCreatable(data) {
        const o = make(data.tag + " { property int rights: 7; function resource(name) { return name } }")
        verify(o !== null)
        compare(o.rights, 7)
        compare(o.resource("a"), "a")
        o.destroy()
    }

    function test_notCreatableOrNotThere_data() {
        return [{ tag: "CloudDevice", text: "not creatable" },
                { tag: "Cloud", text: "" },
                { tag: "CloudDevices", text: "" }]
    }

    function test_notCreatableOrNotThere(data) {
        let error = null
        try {
            make(data.tag + " {}")
        } catch (e) {
            error = e.qmlErrors[0].message
        }
        verify(error !== null, data.tag + " must fail")
        verify(error.indexOf(data.text) >= 0, error)
    }

    function test_singletons() {
        const o = make("QtObject { property var t: DUITaskManager; property var a: API }")
        verify(o.t !== null && o.t !== undefined)
        verify(o.a !== null && o.a !== undefined)
        o.destroy()
    }

    // The script API knows the error page by its type's name, which the compiled page keeps.
    function test_errorPageKnownByItsType() {
        const component = Qt.createComponent("qrc:/ErrorMsg.qml")
        compare(component.status, Component.Ready, component.errorString())
        const page = component.createObject(checks)
        verify(String(page).indexOf("ErrorMsg_QMLTYPE_") === 0, String(page))
        page.destroy()
    }

    function test_groupGoesToThePageOfTheOtherOrder() {
        const group = make("CloudGroup { property string name: 'g' }")
        const component = Qt.createComponent(otherHost)
        compare(component.status, Component.Ready, component.errorString())
        const page = component.createObject(checks, { group: group })
        verify(page !== null)
        compare(page.group.name, "g")
        page.destroy()
        group.destroy()
    }
}
