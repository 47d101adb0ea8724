import QtQuick
import QtQuick.Controls
import "logic.js" as JSL

// How the device is reached: a COM port with its starting parameters, or the network.
ConfigDevSearchForm {
    id: page

    property var connection: ({})
    property string currentUrl: "qrc:/ConfigDevSearch.qml"
    property string forwardCaption: qsTr("Поиск >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ComSearch.qml"
    // A fixed address the field refuses starts no search.
    property bool forwardEnabled: mode.currentIndex !== 0 || !checkBox.checked || devMBAddr.acceptable
    property var forwardParams: ({ connection: page.connection })
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true

    function onForward() {
        var c = {}
        if (mode.currentIndex === 0) {
            c.protocol = "RS485"
            c.port = comPorts.currentText
            c.baudrate = portSpeed.currentText
            c.parity = portParity.currentValue
            if (checkBox.checked)
                c.addr = devMBAddr.text
            appSettings.protocol = "RS485"
            forwardUrl = "qrc:/ComSearch.qml"
        } else {
            c.protocol = "Ethernet"
            forwardUrl = "qrc:/TCPSearch.qml"
        }
        connection = c
        return false
    }

    // Scrolls the page so that the whole of an item shows.
    function scrollIntoView(item) {
        if (item.parent && typeof item.parent.forceLayout === "function")
            item.parent.forceLayout()
        column.forceLayout()
        var flick = scroll.contentItem
        var top = item.mapToItem(flick.contentItem, 0, 0).y
        var bottom = top + item.height
        if (bottom > flick.contentY + flick.height)
            flick.contentY = bottom - flick.height
        else if (top < flick.contentY)
            flick.contentY = top
    }

    checkBox.onToggled: {
        appSettings.fixAddress = checkBox.checked
        // The address field appears below the box: the user sees it at once.
        if (checkBox.checked)
            scrollIntoView(devMBAddr)
    }

    // A new search from a device page: its link lets the port go before the search wants it.
    StackView.onActivated: JSL.releaseDeviceLink(StackView.view)

    Component.onCompleted: {
        var protocolIndex = mode.find(appSettings.protocol)
        if (protocolIndex >= 0)
            mode.currentIndex = protocolIndex
        comPorts.model = SPMNG.available()
        var portIndex = comPorts.find(appSettings.port)
        comPorts.currentIndex = portIndex >= 0 ? portIndex : (comPorts.count > 0 ? 0 : -1)
        var speedIndex = portSpeed.find(appSettings.speed)
        portSpeed.currentIndex = speedIndex >= 0 ? speedIndex : 0
        checkBox.checked = appSettings.fixAddress
        devMBAddr.text = String(appSettings.address)
        var parityIndex = portParity.indexOfValue(appSettings.parity)
        if (parityIndex >= 0)
            portParity.currentIndex = parityIndex
    }
}
