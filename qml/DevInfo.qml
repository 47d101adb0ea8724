import QtQuick
import "Components"
import "logic.js" as JSL
import "devices.js" as DEVICES

// What the device found reported, judged against the device table.
DevInfoForm {
    id: page

    property var connection: ({})
    property var parameters: ({})
    property var settings: ({})
    property var actual: ({ actualFW: true, updateAllowedFW: true, actualSW: 0 })
    property int parityIndex: -1
    readonly property bool serial: connection.protocol === "RS485"
    readonly property var entry: DEVICES.devices[parameters.hwType]

    // Firmware older than the current one leads to the update instead.
    property bool firmwareOutdated: false
    property string forwardCaption: firmwareOutdated ? qsTr("Требуется обновление") : qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/LoadProject.qml"
    property var forwardParams: ({ connection: page.connection, settings: page.settings,
                                   parameters: page.parameters, forwardUrl: page.forwardUrl })
    property bool forwardReplace: false
    property string previosCaption: qsTr("<<< Поиск")
    property bool previosVisible: true
    property var previosParams

    function boxRows() {
        return { portParityIndex: devPortParity.currentIndex, portSpeedIndex: devPortSpeed.currentIndex }
    }

    function resetFunc() {
        devMBAddr.text = String(connection.addr)
        devPortParity.currentIndex = devPortParity.indexOfValue(connection.parity)
        devPortSpeed.currentIndex = devPortSpeed.find(String(connection.baudrate))
    }

    function projectMarker() {
        if (parameters.invalidProject === true)
            return qsTr("проект поврежден, требуется загрузка проекта")
        switch (actual.actualSW) {
        case 1: return qsTr("- актуальная")
        case 2: return qsTr(" - устаревшая")
        case 3: return qsTr(" - нестандартный проект")
        }
        return ""
    }

    function imageUrl(path) {
        if (!path)
            return ""
        return path.indexOf("qrc:/") === 0 ? path : "qrc:/" + path
    }

    function onActivated(forward) {
        needPairingVisible = !serial && window.isPairing(parameters, settings ? settings.modbusTcpAccess : undefined) === 0
    }

    function onForward() {
        console.log("DevInfo onForward()")
        return false
    }

    function changePortParams() {
        var newBaud = devPortSpeed.currentText
        var newParity = devPortParity.currentValue
        JSL.setMBDevPortParams["COM"]({
            port: connection.port, addr: connection.addr, baudrate: connection.baudrate,
            parity: connection.parity, newAddr: devMBAddr.text, newBaudRate: newBaud,
            newParity: newParity, callback: page.onPortParams
        })
    }

    function onPortParams(result) {
        // A second report of the same change (the register write retry) finds the page gone.
        SPMNG.onMBDevicePortParams.disconnect(page.onPortParams)
        var ok = result.error === 0
        if (ok) {
            appSettings.speed = devPortSpeed.currentText
            appSettings.parity = devPortParity.currentValue
        }
        JSL.ui.error({
            title: qsTr("Внимание"),
            msgTitle: ok ? qsTr("Требуется новый поиск") : qsTr("Ошибка"),
            msgDetail: ok ? qsTr("Успешное изменение параметров связи контроллера") : result.errorDetail,
            previos: qsTr("<<< Новый поиск"),
            previosParams: boxRows()
        })
    }

    // The firmware list names types in hex text, padded or not: compare them as numbers.
    function firmwaresFor(hwType) {
        var list = {}
        try {
            list = JSON.parse(TCPMNG.avaliableUploads())
        } catch (e) {
            console.log("firmware list unreadable:", e)
            return null
        }
        for (var key in list) {
            if (/^[0-9a-fA-F]+$/.test(key) && parseInt(key, 16) === Number(hwType))
                return list[key].firmwares
        }
        return null
    }

    function updateCore() {
        var s = settings ? settings : {}
        if (!s.identification)
            s.identification = {}
        if (!s.identification.web)
            s.identification.web = {}
        s.identification.web.password = pageSettings.value("Authorization/" + parameters.uid + "m", -1)
        settings = s
        if (actual.actualFW && !actual.updateAllowedFW)
            return
        var firmwares = firmwaresFor(parameters.hwType)
        if (!firmwares || firmwares.length === 0)
            return
        var best = firmwares[0]
        for (var i = 1; i < firmwares.length; ++i) {
            if (Number(firmwares[i].build) > Number(best.build))
                best = firmwares[i]
        }
        JSL.ui.forward({
            url: "qrc:/LoadFirwareProcess.qml",
            params: { connection: connection, settings: s, parameters: parameters, firmwarePath: best.path,
                      forwardUrl: "qrc:/ConfigDevSearch.qml", forwardCaption: "Закрыть" },
            replace: false
        })
    }

    addrMarker: serial && devMBAddr.text !== String(connection.addr)
    speedMarker: serial && devPortSpeed.currentText !== String(connection.baudrate)
    parityMarker: serial && devPortParity.currentIndex !== parityIndex
    portVisible: serial
    devCaption: entry ? entry.caption : ""
    devVersion: "v " + parameters.ver + "." + parameters.build
    devAVersionText: actual.actualFW ? "" : " - устаревшая"
    devProjectVer: parameters.invalidProject === true ? "" : "v " + parameters.swVersion + "." + parameters.swBuild
    devAProjectVerText: projectMarker()
    devAProjectVer.damaged: parameters.invalidProject === true
    devAProjectVer.projectState: actual.actualSW
    devImagePath: imageUrl(entry ? entry.imagePath : "")
    blinkButton.visible: window.isHighlighting(parameters)
    updateButton.visible: actual.updateAllowedFW === true
    resetBtn.onClicked: resetFunc()
    chgDevParamsBtn.onClicked: changePortParams()
    // An address the field refuses is never sent to the device.
    chgDevParamsBtn.enabled: devMBAddr.acceptable
    blinkButton.onClicked: TCPMNG.blink(connection.devIP)
    onButtonUpdateClicked: updateCore()

    AppSettings { id: pageSettings }

    Component.onCompleted: {
        actual = JSL.actualVersion(entry, parameters.ver, parameters.build, parameters.swGuid,
                                   parameters.swVersion, parameters.swBuild)
        if (serial) {
            resetFunc()
        } else {
            tfIP.text = connection.devIP !== undefined ? connection.devIP : ""
            tfNetName.text = connection.devName !== undefined ? connection.devName : ""
        }
        parityIndex = devPortParity.currentIndex
        // An opener's map may carry a forwardUrl of its own; the target is ours.
        forwardUrl = "qrc:/LoadProject.qml"
        if (!actual.actualFW) {
            forwardUrl = "qrc:/ConfigDevSearch.qml"
            firmwareOutdated = true
            forwardReplace = false
        }
        previosParams = boxRows()
    }

    Component.onDestruction: SPMNG.onMBDevicePortParams.disconnect(page.onPortParams)
}
