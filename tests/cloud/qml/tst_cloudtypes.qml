import QtQuick
import QtTest
import Brantel 1.0 as B
import Orvix 1.0 as O

// A page's view of the cloud: sign in against the fake service, walk the groups
// and their resources, read and write, and name the rights from both modules.
TestCase {
    id: test
    name: "CloudTypes"

    readonly property var service: [
        { match: { path: "/auth/" }, body: "tok" },
        { match: { call: "groups" }, batch: {
            getProfile: { result: { id: 44, name: "Анна" } },
            groups: { result: { groups: [{ id: 5, name: "Цех", rights: "Admin" },
                                         { id: 9, name: "Склад", rights: "Newbie" }] } } } },
        { match: { call: "groupMembers" }, batch: {
            resourcesList: [
                { params: { group: 5 }, result: { resources: [{ id: 1, name: "plan", hash: "h", tm: 3 },
                                                              { id: 2, name: "scheme", hash: "h2", tm: 4 }] } },
                { params: { group: 9 }, result: { resources: [] } },
                { params: { group: -1 }, result: { resources: [] } },
                { params: {}, result: { resources: [] } }],
            groupMembers: [
                { params: { group: 5 }, result: { members: [{ id: 44, name: "Анна", rights: "Admin" },
                                                            { id: 45, name: "Борис", rights: "User" }] } },
                { params: { group: 9 }, result: { members: [] } },
                { params: { group: -1 }, result: { members: [] } }] } },
        { match: { path_prefix: "/api/resources/" }, store: true }
    ]

    B.Cloud {
        id: cloud
    }

    SignalSpy {
        id: snapshoted
        target: cloud
        signalName: "snapshoted"
    }

    SignalSpy {
        id: invited
        target: cloud
        signalName: "groupInvated"
    }

    SignalSpy {
        id: jsErrors
        signalName: "jsError"
    }

    function initTestCase() {
        verify(fakeCloud.script(JSON.stringify(service)))
        cloud.authentication("anna@example.com", "secret")
        snapshoted.wait(10000)
    }

    function test_rightsFromBothModules() {
        verify(B.CloudMember.Owner === 15)
        verify(O.CloudMember.Owner === 15)
        compare([B.CloudMember.Exile, B.CloudMember.Newbie, B.CloudMember.User, B.CloudMember.AdvancedUser,
                 B.CloudMember.Admin], [-1, 0, 1, 3, 7])
        compare([B.CloudGroup.Enter, B.CloudGroup.Leave, B.CloudGroup.ResourcesRead, B.CloudGroup.ResourcesWrite,
                 B.CloudGroup.MembersManagment, B.CloudGroup.OwnershipTransfer], [-1, 0, 1, 2, 4, 8])
        compare([B.CloudResource.AwaitSync, B.CloudResource.New, B.CloudResource.Removed], [0, 5, 6])
    }

    function test_groups() {
        compare(cloud.groups.length, 3)
        const ids = []
        cloud.forEachGroup(function (group) { ids.push(group.id) })
        compare(ids.sort(function (a, b) { return a - b }), [-1, 5, 9])
        compare(cloud.groupsId().length, 3)
        compare(invited.count, 1)
        compare(invited.signalArguments[0][0].id, 9)

        const admin = cloud.someGroup(function (group) { return group.rights === B.CloudMember.Admin })
        compare(admin.id, 5)
        compare(admin.name, "Цех")
        compare(admin.rightsLocaleString, "Администратор")
        verify(admin.privilegeCheck(B.CloudGroup.MembersManagment))
        verify(!admin.privilegeCheck(B.CloudGroup.OwnershipTransfer))
        compare(admin.privileges["4"], true)
        compare(admin.privileges["8"], false)
        const members = admin.members.map(function (m) { return m.name + ":" + m.rights + ":" + m.rightsLocaleString })
        compare(members.sort(), ["Анна:7:Администратор", "Борис:1:Пользователь"])

        verify(cloud.group(9).privilegeCheck(B.CloudGroup.Enter))
        compare(cloud.personal().id, -1)
        compare(cloud.personal().name, "private")
        compare(cloud.personal().rights, B.CloudMember.Owner)
        compare(cloud.group(77), null)
        compare(cloud.someGroup(function (group) { return false }), null)
    }

    function test_resources() {
        const admin = cloud.group(5)
        const names = []
        admin.forEachResource(function (resource) { names.push(resource.name) })
        compare(names.sort(), ["plan", "scheme"])
        compare(admin.resources.length, 2)

        const plan = admin.someResource(function (resource) { return resource.name === "plan" })
        compare(plan.id, 1)
        compare(plan.groupId, 5)
        compare(plan.hash, "h")
        compare(plan.timestamp, 3)
        compare(plan.state, B.CloudResource.AwaitSync)
        compare(plan.stateLocaleString, "Ожидание")
        compare(admin.someResource(function (resource) { return false }), null)
        compare(plan.stateLocaleDataModel([0, 1, 2, 3, 4, 5]), [{ text: "Удаленный", value: 6 }])
    }

    function test_writeAndRead() {
        const notes = cloud.personal().resource("notes")
        compare(notes.state, B.CloudResource.New)
        let written = null
        notes.write({ text: "привет", n: [1, 2] }, function (resource) { written = resource })
        tryVerify(function () { return written !== null }, 5000)
        verify(written === notes)
        compare(notes.state, B.CloudResource.Cached)
        compare(notes.asJsonValue.text, "привет")

        // Current in the cache: answered at once.
        let content = null
        notes.read(function (resource) { content = resource.asJsonValue })
        compare(content.n, [1, 2])

        // Undefined writes nothing and calls nobody.
        const requests = fakeCloud.requestCount()
        let called = false
        notes.write(undefined, function () { called = true })
        compare(called, false)
        compare(fakeCloud.requestCount(), requests)
    }

    function test_throwingCallbackGivesJsError() {
        const resource = cloud.personal().resource("thrown")
        jsErrors.target = resource
        jsErrors.clear()
        resource.write("text", function () {
            throw new Error("from the page")
        })
        jsErrors.wait(5000)
        compare(jsErrors.signalArguments[0][0], "Error")
        compare(jsErrors.signalArguments[0][1], "from the page")
        verify(String(jsErrors.signalArguments[0][2]).endsWith("tst_cloudtypes.qml"))
        verify(jsErrors.signalArguments[0][3] > 0)

        // A fail callback as well, and the other callbacks still run.
        let after = false
        resource.remove()
        resource.read(function () {}, function (r, reason) { throw new TypeError(reason) })
        resource.read(function () {}, function () { after = true })
        compare(jsErrors.count, 2)
        compare(jsErrors.signalArguments[1][0], "TypeError")
        compare(jsErrors.signalArguments[1][1], "Чтение удаленного или удаляемого ресурса не возможно")
        verify(after)
    }
}
