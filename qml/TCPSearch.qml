import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "Components"
import "logic.js" as JSL
import "devices.js" as DEVICES

// Lists the maker's devices on the local network and opens the chosen one.
Page {
    id: page

    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: false
    // The address of the device the user chose (the list's current row); empty until he
    // chooses one. Rows that come later may move its row.
    property string chosenIp: ""
    // Forward opens the device the user chose; before that, and on a model the device table
    // lacks, it stands greyed.
    readonly property bool forwardEnabled: {
        void deviceModel.count
        var row = rowOf(chosenIp)
        return row >= 0 && recordAt(row).parameters.hwType in DEVICES.devices
    }
    property string forwardUrl: "qrc:/DevInfo.qml"
    property var forwardParams: ({})
    property string previosCaption: qsTr("<<< Отмена")
    property bool previosVisible: true
    property alias deviceModel: deviceModel
    property alias progress: progressLabel.text
    property alias list: list
    property bool searching: true
    // The search has been stopped: the page has left the stack.
    property bool stopped: false

    // Bumped when a pairing record may have changed: the pages above the list store
    // pairings, also after the user has come back to it. The pairing column reads again.
    property int pairings: 0

    function textPairing(parameters, modbusTcpAccess) {
        var result = window.isPairing(parameters, modbusTcpAccess)
        return result === 1 ? "есть" : (result === -1 ? "не требуется" : "нет")
    }

    // Rows keep the record as JSON text: a list model would turn its arrays into models.
    function recordAt(i) {
        return JSON.parse(deviceModel.get(i).json)
    }

    function rowOf(ip) {
        for (var i = 0; ip !== "" && i < deviceModel.count; ++i) {
            if (deviceModel.get(i).devIP === ip)
                return i
        }
        return -1
    }

    function onFound(record) {
        if (record.error !== undefined && record.error !== 0)
            return
        var ip = record.connection.devIP
        var row = { devIP: ip, json: JSON.stringify(record) }
        for (var i = 0; i < deviceModel.count; ++i) {
            var rowIp = deviceModel.get(i).devIP
            if (rowIp === ip)
                return
            if (rowIp > ip) {
                deviceModel.insert(i, row)
                // The view moves its current row only when it lays itself out.
                list.currentIndex = rowOf(chosenIp)
                return
            }
        }
        deviceModel.append(row)
    }

    function onTimeout() {
        searching = false
        if (deviceModel.count > 0) {
            statusLabel.text = "Выберите контроллер из списка найденных и нажмите Далее>>>"
            forwardVisible = true
        } else {
            statusLabel.text = "Не обнаружено ни одного контроллера"
        }
    }

    function onForward() {
        var chosen = rowOf(chosenIp)
        if (chosen < 0)
            return true
        var copy = recordAt(chosen)
        if (!(copy.parameters.hwType in DEVICES.devices))
            return true
        appSettings.protocol = "Ethernet"
        var modbusTcpAccess = copy.settings ? copy.settings.modbusTcpAccess : undefined
        if (window.isPairing(copy.parameters, modbusTcpAccess) === 0) {
            copy.forwardUrl = "qrc:/DevInfo.qml"
            JSL.ui.forward({ url: "qrc:/Pairing.qml", params: copy, replace: false })
        } else {
            JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: copy, replace: false })
        }
        return true
    }

    title: qsTr("Поиск контроллеров")

    function onPairingAnswered() {
        pairings++
    }

    // Leaving the page stops the search at once, not when the page is gone after its exit
    // transition.
    function stop() {
        if (stopped)
            return
        stopped = true
        TCPMNG.foundDevice.disconnect(page.onFound)
        TCPMNG.timeoutFindDevice.disconnect(page.onTimeout)
        TCPMNG.pairingAnswered.disconnect(page.onPairingAnswered)
        TCPMNG.abortSearch()
    }

    StackView.onActivated: pairings++
    StackView.onDeactivating: {
        if (!JSL.onStack(page))
            stop()
    }

    Component.onCompleted: {
        deviceModel.clear()
        TCPMNG.resetCallbacks()
        TCPMNG.foundDevice.connect(page.onFound)
        TCPMNG.timeoutFindDevice.connect(page.onTimeout)
        TCPMNG.pairingAnswered.connect(page.onPairingAnswered)
        TCPMNG.mbSearch()
    }

    Component.onDestruction: stop()

    ListModel {
        id: deviceModel
    }

    Label {
        id: statusLabel
        objectName: "status"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -198
        font.pointSize: 10
        text: qsTr("Поиск контроллеров...")
    }

    BusyRing {
        objectName: "busy"
        width: 32
        height: 32
        anchors.right: statusLabel.left
        anchors.rightMargin: 32
        anchors.verticalCenter: statusLabel.verticalCenter
        visible: page.searching
    }

    Label {
        id: progressLabel
        width: 158
        height: 20
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -155
        horizontalAlignment: Text.AlignHCenter
    }

    // A column is as wide as the list's design gives it or as its widest text, whichever
    // is more; the name column keeps its width and elides a long name.
    component Cell: Label {
        property int column: -1
        Layout.preferredWidth: column >= 0 ? list.columnWidths[column] : 100
        Layout.fillHeight: true
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        onImplicitWidthChanged: list.fit(column, implicitWidth)
        Component.onCompleted: list.fit(column, implicitWidth)
    }

    ListView {
        id: list
        objectName: "deviceList"
        anchors.top: progressLabel.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        // Columns: type, IP address, version, project version, pairing, name. Each is as
        // wide as the list's design gives it where the window has room; in a narrower
        // window the columns give up their spare room, never what their texts need.
        readonly property var designWidths: [100, 120, 100, 130, 0, 200]
        // The widest text of each column, headings included; the name column counts only
        // its heading, since a long name elides.
        property var textWidths: [0, 0, 0, 0, 0, 0]
        readonly property var columnWidths: {
            var room = width - 5 * 10
            var widths = []
            var total = 0
            var spare = 0
            for (var i = 0; i < designWidths.length; ++i) {
                widths.push(Math.max(textWidths[i], designWidths[i]))
                total += widths[i]
                spare += widths[i] - textWidths[i]
            }
            var over = total - room
            if (over > 0) {
                var share = spare > 0 ? Math.min(1, over / spare) : 0
                // Whole pixels, so that the layout's rounding adds nothing.
                for (var j = 0; j < widths.length; ++j)
                    widths[j] = Math.floor(widths[j] - (widths[j] - textWidths[j]) * share)
            }
            return widths
        }

        function fit(column, width) {
            if (column < 0 || width <= textWidths[column])
                return
            var widths = textWidths.slice()
            widths[column] = Math.ceil(width)
            textWidths = widths
        }

        // A window too narrow even so scrolls the list sideways.
        contentWidth: Math.max(width, columnWidths.reduce(function (sum, w) { return sum + w }, 0) + 5 * 10)
        flickableDirection: Flickable.AutoFlickIfNeeded
        clip: true
        model: deviceModel
        headerPositioning: ListView.OverlayHeader
        highlightMoveDuration: 0
        // No row is chosen until the user chooses one.
        currentIndex: -1
        onCurrentIndexChanged: {
            if (currentIndex >= 0 && currentIndex < deviceModel.count)
                page.chosenIp = deviceModel.get(currentIndex).devIP
        }
        highlight: Rectangle { color: list.palette.highlight; opacity: 0.5 }

        header: Rectangle {
            z: 2
            width: list.contentWidth
            height: 52
            color: page.Universal.background
            RowLayout {
                anchors.fill: parent
                spacing: 10
                Cell { column: 5; Layout.preferredWidth: list.columnWidths[5]; font.bold: true; text: qsTr("Имя контроллера") }
                Cell { column: 0; font.bold: true; text: qsTr("Тип") }
                Cell { column: 1; font.bold: true; text: qsTr("IP адрес") }
                Cell { column: 2; font.bold: true; text: qsTr("Версия") }
                Cell { column: 3; font.bold: true; text: qsTr("Версия проекта") }
                Cell { column: 4; Layout.fillWidth: true; Layout.minimumWidth: list.textWidths[4]; font.bold: true; text: qsTr("Сопряжение") }
            }
        }

        delegate: Item {
            id: row
            required property string json
            required property int index
            readonly property var record: JSON.parse(json)
            readonly property bool known: record.parameters.hwType in DEVICES.devices

            width: list.contentWidth
            height: 32

            RowLayout {
                anchors.fill: parent
                spacing: 10
                Cell {
                    // A name is the user's own and may be long.
                    property bool mayElide: true
                    Layout.preferredWidth: list.columnWidths[5]
                    font.bold: true
                    text: row.record.connection.devName || ""
                }
                Cell { column: 0; text: row.known ? DEVICES.devices[row.record.parameters.hwType].caption : "неизвестный" }
                Cell { column: 1; text: row.record.connection.devIP }
                Cell { column: 2; text: row.known ? "v " + row.record.parameters.ver + "." + row.record.parameters.build : "" }
                Cell {
                    column: 3
                    text: row.known && row.record.parameters.invalidProject !== true
                          ? "v " + row.record.parameters.swVersion + "." + row.record.parameters.swBuild : ""
                }
                Cell {
                    column: 4
                    Layout.fillWidth: true
                    Layout.minimumWidth: list.textWidths[4]
                    text: row.known && page.pairings >= 0
                          ? page.textPairing(row.record.parameters,
                                             row.record.settings ? row.record.settings.modbusTcpAccess : undefined)
                          : ""
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: list.currentIndex = row.index
            }
        }
    }
}
