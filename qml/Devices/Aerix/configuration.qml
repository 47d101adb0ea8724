import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "qrc:/devices.js" as DEVICES
import "qrc:/Components"
import "aerix.js" as JSL_Aerix

Page {
    id: page

    property var connection: ({})
    property var settings: ({})
    property var parameters: ({})
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/mobile/LoadProject.qml"
    property var forwardParams: ({ "connection": connection, "settings": settings, "parameters": parameters })
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property var orignData: ({})
    // The device table has no entry for this model: no caption, no picture, nothing outdated.
    readonly property var deviceEntry: {
        var table = DEVICES.devices
        return table ? table[parameters.hwType] : undefined
    }
    readonly property var actual: {
        if (!deviceEntry || typeof JSL.actualVersion !== "function")
            return { "actualFW": 1, "updateAllowedFW": 1, "actualSW": 0 }
        return JSL.actualVersion(deviceEntry, parameters.ver, parameters.build, parameters.swGuid,
                                 parameters.swVersion, parameters.swBuild)
    }
    readonly property bool actualFirmware: !!actual.actualFW
    property alias nearWiFiSSIDs: nearWiFiSSIDs
    property alias settinsComponentSource: extraLoader.sourceComponent
    property alias uploadFirwarePopup: uploadFirwarePopup
    // A request to the controller is out: nothing else may start meanwhile.
    property bool busy: false
    property var pending: []
    // What the request out (or the last one) asked: "save", "factory" or "settings".
    property string asking: ""
    // Why the last request failed, in the words of what it asked; it stays until the user
    // starts another one or leaves the page.
    property string failure: ""
    // Translated whole, the reason the network manager gives included.
    readonly property var askTexts: ({
        "save": { "busy": qsTr("Запись настроек в контроллер..."), "refused": qsTr("Ошибка записи настроек в контроллер"),
                  "unconfirmed": qsTr("Запись настроек не подтверждена") },
        "factory": { "busy": qsTr("Восстановление заводских настроек..."),
                     "refused": qsTr("Ошибка восстановления заводских настроек"),
                     "unconfirmed": qsTr("Восстановление заводских настроек не подтверждено") },
        "settings": { "busy": qsTr("Сброс настроек..."), "refused": qsTr("Ошибка сброса настроек"),
                      "unconfirmed": qsTr("Сброс настроек не подтверждён") }
    })
    property bool gone: false
    property bool ready: false
    readonly property string firmwareMark: actual.actualFW ? "" : " - устаревшая"
    readonly property string projectMark: {
        if (parameters.invalidProject)
            return "проект поврежден, требуется загрузка"
        return ["", qsTr("- актуальная"), " - устаревшая", " - нестандартный проект"][actual.actualSW] || ""
    }

    function doc(path, fallback) {
        var v = JSL_Aerix.member(settings, path)
        return v === undefined ? fallback : v
    }

    // Sets a member of the document, making the objects on the way when missing.
    function setDoc(path, value) {
        var o = settings
        for (var i = 0; i < path.length - 1; i++) {
            if (o[path[i]] === undefined || o[path[i]] === null)
                o[path[i]] = {}
            o = o[path[i]]
        }
        o[path[path.length - 1]] = value
    }

    function changed() {
        return JSON.stringify(settings) !== JSON.stringify(orignData)
    }

    function clamp(v, lo, hi) {
        var n = Number(v)
        if (isNaN(n))
            n = lo
        return Math.min(hi, Math.max(lo, Math.round(n)))
    }

    // What the controls cannot show is brought to what they show before the baseline is taken.
    function normalize() {
        var name = doc(["network", "networkName"], "")
        if (String(name).length > 31)
            setDoc(["network", "networkName"], String(name).substring(0, 31))
        if (doc(["network", "wifi", "txPower"], undefined) !== undefined)
            setDoc(["network", "wifi", "txPower"], clamp(doc(["network", "wifi", "txPower"], 0), -128, 127))
        if (doc(["network", "wifi", "beaconInterval"], undefined) !== undefined)
            setDoc(["network", "wifi", "beaconInterval"], clamp(doc(["network", "wifi", "beaconInterval"], 50), 50, 6000))
        var tz = doc(["device", "timezone"], undefined)
        setDoc(["device", "timezone"], JSL_Aerix.timeZones[JSL_Aerix.timeZoneIndex(tz)][0])
    }

    function loadControls() {
        nameField.text = doc(["network", "networkName"], "")
        ssidLabel.text = doc(["network", "wifi", "ssid"], "")
        txPower.value = doc(["network", "wifi", "txPower"], 0)
        beacon.value = doc(["network", "wifi", "beaconInterval"], 50)
        gettingType.currentIndex = doc(["network", "ipv4", "gettingType"], 0) === 1 ? 1 : 0
        ipField.text = doc(["network", "ipv4", "ip"], "")
        maskField.text = doc(["network", "ipv4", "netmask"], "")
        gatewayField.text = doc(["network", "ipv4", "gateway"], "")
        dnsField.text = doc(["network", "ipv4", "dns"], "")
        timeZone.currentIndex = JSL_Aerix.timeZoneIndex(doc(["device", "timezone"], 180))
    }

    function onForward() {
        if (!changed())
            return false
        uploadSettingsPopup.open()
        return true
    }

    function onPrevios() {
        if (!changed())
            return false
        backSettingsPopup.open()
        return true
    }

    function toast(text) {
        if (typeof INFO !== "undefined" && typeof INFO.toastShow === "function")
            INFO.toastShow(text)
    }

    function forgetPairing() {
        if (typeof clearPairing === "function")
            clearPairing(parameters.uid)
    }

    // The request ends within the network manager's limits: an answer, or why none came.
    function sendControl(kind, body, password, done) {
        asking = kind
        failure = ""
        var address = JSL_Aerix.plainAddress(connection.devIP)
        connection.devIP = address
        var id = -1
        id = TCPMNG.control(address, "Basic " + WF.base64("admin:" + password), body,
                            function(status, statusText, reason) {
            var at = page.pending.indexOf(id)
            if (at >= 0)
                page.pending.splice(at, 1)
            // An answer after the page was replaced moves nothing.
            if (page.gone)
                return
            page.busy = page.pending.length > 0
            console.log("controller answered", status, statusText, reason)
            done(status, statusText, reason)
        })
        pending.push(id)
        busy = true
    }

    // An HTTP answer is told by its status: the controller refused. Without one, what was
    // asked may or may not have been done: it is not confirmed. The network manager gives
    // the reason either way, in the user's words.
    function failed(status, statusText, reason) {
        var texts = askTexts[asking]
        failure = (status > 0 ? texts.refused : texts.unconfirmed) + ": " + reason + "."
        console.warn("controller refused:", status, statusText, reason)
    }

    function setDeviceConfigs() {
        if (busy)
            return
        var sent = JSL_Aerix.strippedCopy(settings)
        var baseline = orignData
        var password = JSL_Aerix.member(baseline, ["identification", "web", "password"])
        sendControl("save", "CMD=CFG&ARGS=" + JSON.stringify(sent), password === undefined ? "" : String(password),
                    function(status, statusText, reason) {
            if (status !== 200 && status !== 202) {
                if (status === 401)
                    forgetPairing()
                failed(status, statusText, reason)
                return
            }
            toast("Настройки сохранены")
            var again = JSL_Aerix.mustSearchAgain(connection.devIP, sent, baseline)
            if (JSL_Aerix.webPasswordChanged(sent, baseline)) {
                forgetPairing()
                again = true
            }
            orignData = JSL_Aerix.deepCopy(settings)
            if (again)
                JSL.ui.forward({ "replace": true, "url": "qrc:/mobile/SelectMode.qml" })
            else
                JSL.ui.forward({ "replace": true, "url": "qrc:/mobile/LoadProject.qml", "params": forwardParams })
        })
    }

    function reset(kind, body) {
        if (busy)
            return
        var password = doc(["identification", "web", "password"], "")
        sendControl(kind, body, String(password), function(status, statusText, reason) {
            if (status !== 200 && status !== 202) {
                failed(status, statusText, reason)
                return
            }
            toast("Настройки сброшены")
            forgetPairing()
            JSL.ui.forward({ "replace": true, "url": "qrc:/mobile/SelectMode.qml" })
        })
    }

    function factoryReset() {
        reset("factory", "CMD=FORMAT")
    }

    function settingsReset() {
        reset("settings", "CMD=DFL")
    }

    function favStoreAccess() {
        return { "read": function() { return favStore.favSSIDsJSON },
                 "write": function(text) { favStore.favSSIDsJSON = text } }
    }

    function favPassword(ssid) {
        return JSL_Aerix.favPassword(favStoreAccess(), ssid)
    }

    function findRow(ssid) {
        for (var i = 0; i < nearWiFiSSIDs.count; i++) {
            if (nearWiFiSSIDs.get(i).ssid === ssid)
                return i
        }
        return -1
    }

    function addToFav(ssid, password) {
        JSL_Aerix.addFavourite(favStoreAccess(), ssid, password)
        var at = findRow(ssid)
        if (at >= 0)
            nearWiFiSSIDs.setProperty(at, "fav", true)
        else
            nearWiFiSSIDs.append({ "ssid": ssid, "fav": true, "active": true })
    }

    function removeFromFav(ssid) {
        JSL_Aerix.removeFavourite(favStoreAccess(), ssid)
        var at = findRow(ssid)
        if (at >= 0)
            nearWiFiSSIDs.setProperty(at, "fav", false)
    }

    function configScanEnded(ssids) {
        var rows = []
        for (var i = 0; i < nearWiFiSSIDs.count; i++) {
            var r = nearWiFiSSIDs.get(i)
            rows.push({ "ssid": r.ssid, "fav": r.fav, "active": r.active })
        }
        var merged = JSL_Aerix.mergeScan(rows, ssids, favStoreAccess())
        // The list changes in place, also while the popup shows it.
        for (var j = 0; j < merged.length; j++) {
            if (j < nearWiFiSSIDs.count)
                nearWiFiSSIDs.set(j, merged[j])
            else
                nearWiFiSSIDs.append(merged[j])
        }
    }

    function chooseNetwork(ssid, password) {
        setDoc(["network", "wifi", "ssid"], ssid)
        setDoc(["network", "wifi", "password"], password)
        ssidLabel.text = ssid
    }

    function rowClicked(ssid) {
        var stored = favPassword(ssid)
        if (stored !== undefined) {
            chooseNetwork(ssid, stored)
            setNewSSIDPopup.close()
            return
        }
        wizard.openEx({
            "title": "Пароль от " + ssid,
            "input": [passwordInput(), favouriteInput()],
            "confirm": { "text": "Сохранить", "callback": function(v) {
                chooseNetwork(ssid, v[0])
                if (v[1])
                    addToFav(ssid, v[0])
                else
                    removeFromFav(ssid)
                setNewSSIDPopup.close()
            } },
            "cancel": { "text": "Отмена", "callback": function() {} }
        })
    }

    function newPassword(ssid) {
        wizard.openEx({
            "title": "Пароль от " + ssid,
            "input": [passwordInput()],
            "confirm": { "text": "Сохранить", "callback": function(v) {
                addToFav(ssid, v[0])
                if (ssid === doc(["network", "wifi", "ssid"], undefined)) {
                    setDoc(["network", "wifi", "password"], v[0])
                    setNewSSIDPopup.close()
                }
            } },
            "cancel": { "text": "Отмена", "callback": function() {} }
        })
    }

    function otherNetwork() {
        wizard.openEx({
            "title": "Задать сеть",
            "input": [{ "caption": "Имя сети", "value": "", "type": "text", "placehold": "SSID", "required": true },
                      passwordInput(), favouriteInput()],
            "confirm": { "text": "Сохранить", "callback": function(v) {
                chooseNetwork(v[0], v[1])
                if (v[2])
                    addToFav(v[0], v[1])
                else
                    removeFromFav(v[0])
                setNewSSIDPopup.close()
            } },
            "cancel": { "text": "Отмена", "callback": function() {} }
        })
    }

    function passwordInput() {
        return { "caption": "Пароль", "value": "", "type": "password", "placehold": "Без пароля", "required": false }
    }

    function favouriteInput() {
        return { "caption": "Добавить в избранные сети", "value": true, "type": "option", "placehold": "", "required": false }
    }

    function openUpdate() {
        uploadFirwarePopup.lastFirmware = ""
        uploadFirwarePopup.lastFirmwarePath = ""
        var offer = JSL_Aerix.chooseFirmware(TCPMNG.avaliableUploads(), parameters.hwType)
        if (offer) {
            uploadFirwarePopup.lastFirmware = offer.version
            uploadFirwarePopup.lastFirmwarePath = offer.path
        }
        uploadFirwarePopup.open()
    }

    function startUpdate() {
        var params = {}
        for (var key in forwardParams)
            params[key] = forwardParams[key]
        params.firmwarePath = uploadFirwarePopup.lastFirmwarePath
        params.forwardUrl = "qrc:/mobile/SelectMode.qml"
        JSL.ui.forward({ "url": "qrc:/LoadFirwareProcess.qml", "params": params })
    }

    title: qsTr("Настройка ") + (deviceEntry && deviceEntry.caption ? deviceEntry.caption : "")

    // What the request out asks, or why the last one failed, above the settings.
    header: Pane {
        objectName: "requestState"
        visible: page.busy || page.failure !== ""
        padding: 8
        background: Rectangle {
            color: page.busy ? "transparent" : Qt.rgba(0.91, 0.07, 0.14, 0.15)
        }
        RowLayout {
            anchors.fill: parent
            spacing: 10
            BusyRing {
                objectName: "requestBusy"
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                visible: page.busy
            }
            Label {
                objectName: "requestText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: page.busy && page.asking !== "" ? page.askTexts[page.asking].busy : page.failure
            }
        }
    }

    Component.onCompleted: {
        normalize()
        loadControls()
        orignData = JSL_Aerix.deepCopy(settings)
        ready = true
        if (typeof WF !== "undefined" && WF) {
            try { WF.scanEnd.disconnect(configScanEnded) } catch (e) {}
            WF.scanEnd.connect(configScanEnded)
            WF.scanStart()
        }
    }

    Component.onDestruction: {
        gone = true
        if (typeof WF !== "undefined" && WF) {
            try { WF.scanEnd.disconnect(configScanEnded) } catch (e) {}
        }
        var out = pending
        pending = []
        for (var i = 0; i < out.length; i++)
            TCPMNG.abortControl(out[i])
    }

    AppSettings {
        id: favStore
        objectName: "favStore"
        property string favSSIDsJSON: ""
    }

    ListModel {
        id: nearWiFiSSIDs
    }

    ComfortPopupInputWizard {
        id: wizard
        objectName: "wizard"
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 10
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: flick.width
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                Button {
                    id: serviceButton
                    objectName: "serviceButton"
                    text: "Обслуживание"
                    enabled: !page.busy
                    onClicked: fastServiceMenu.open()
                    Menu {
                        id: fastServiceMenu
                        objectName: "fastServiceMenu"
                        y: serviceButton.height
                        // Wide enough for the longest item.
                        width: 360
                        enabled: !page.busy
                        MenuItem {
                            id: updateItem
                            objectName: "updateItem"
                            text: "Обновление версии"
                            visible: !!page.actual.updateAllowedFW
                            // A hidden item still takes room in a menu on this Qt.
                            height: visible ? implicitHeight : 0
                            onTriggered: page.openUpdate()
                        }
                        MenuItem {
                            objectName: "factoryItem"
                            text: "Восстановление заводских настроек"
                            onTriggered: factoryResetPopup.open()
                        }
                        MenuItem {
                            objectName: "resetItem"
                            text: "Сброс настроек"
                            onTriggered: settingsResetPopup.open()
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                Image {
                    objectName: "picture"
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 80
                    fillMode: Image.PreserveAspectFit
                    visible: source.toString().length > 0
                    source: page.deviceEntry && page.deviceEntry.imagePath ? page.deviceEntry.imagePath : ""
                }
            }

            SectionTitle { text: "Информация" }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                Label { text: qsTr("IP адрес:") }
                Label { objectName: "ipLabel"; text: page.connection.devIP !== undefined ? page.connection.devIP : "" }
                Label { text: qsTr("Версия ядра:") }
                Row {
                    Label { text: "v " + page.parameters.ver + "." + page.parameters.build }
                    BlinkMarker { objectName: "firmwareMark"; text: page.firmwareMark }
                }
                // The caption stands on the line of the value's first text: the version, or the
                // mark where a damaged project has none.
                Label {
                    objectName: "projectCaption"
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: qsTr("Версия проекта:")
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    spacing: 0
                    Label {
                        objectName: "projectVersion"
                        visible: text !== ""
                        text: page.parameters.invalidProject ? "" : "v " + page.parameters.swVersion + "." + page.parameters.swBuild
                    }
                    ProjectMarker {
                        objectName: "projectMark"
                        visible: text !== ""
                        text: page.projectMark
                        damaged: !!page.parameters.invalidProject
                        projectState: page.actual.actualSW
                    }
                }
            }

            SectionTitle { text: "Общие" }
            Label { text: "Текстовый идентификатор" }
            TextField {
                id: nameField
                objectName: "networkName"
                Layout.fillWidth: true
                maximumLength: 31
                onTextChanged: if (page.ready) page.setDoc(["network", "networkName"], text)
            }

            SectionTitle { text: "WiFi" }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "SSID" }
                Label {
                    id: ssidLabel
                    objectName: "ssidLabel"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    font.bold: true
                }
                Button {
                    objectName: "changeSsid"
                    text: "Изменить"
                    onClicked: setNewSSIDPopup.open()
                }
            }
            Label { text: "Мощность передатчика" }
            RowLayout {
                Layout.fillWidth: true
                Slider {
                    id: txPower
                    objectName: "txPower"
                    Layout.fillWidth: true
                    from: -128
                    to: 127
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    onValueChanged: if (page.ready) page.setDoc(["network", "wifi", "txPower"], Math.round(value))
                }
                Label { text: Math.round(txPower.value); Layout.preferredWidth: 48 }
            }
            Label { text: "Интервал идентификатора сети" }
            RowLayout {
                Layout.fillWidth: true
                Slider {
                    id: beacon
                    objectName: "beaconInterval"
                    Layout.fillWidth: true
                    from: 50
                    to: 6000
                    stepSize: 10
                    snapMode: Slider.SnapAlways
                    onValueChanged: if (page.ready) page.setDoc(["network", "wifi", "beaconInterval"], Math.round(value))
                }
                Label { text: Math.round(beacon.value); Layout.preferredWidth: 48 }
            }

            SectionTitle { text: "IPv4" }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Метод получения" }
                ComboBox {
                    id: gettingType
                    objectName: "gettingType"
                    Layout.fillWidth: true
                    model: ["DHCP", "Статический"]
                    onCurrentIndexChanged: if (page.ready) page.setDoc(["network", "ipv4", "gettingType"], currentIndex)
                }
            }
            GridLayout {
                objectName: "ipv4Fields"
                Layout.fillWidth: true
                columns: 2
                visible: gettingType.currentIndex === 1
                Label { text: "IP-адрес" }
                IPTextField {
                    id: ipField
                    objectName: "ip"
                    Layout.fillWidth: true
                    onTextChanged: if (page.ready) page.setDoc(["network", "ipv4", "ip"], text)
                }
                Label { text: "Маска подсети" }
                IPTextField {
                    id: maskField
                    objectName: "netmask"
                    Layout.fillWidth: true
                    onTextChanged: if (page.ready) page.setDoc(["network", "ipv4", "netmask"], text)
                }
                Label { text: "Шлюз" }
                IPTextField {
                    id: gatewayField
                    objectName: "gateway"
                    Layout.fillWidth: true
                    onTextChanged: if (page.ready) page.setDoc(["network", "ipv4", "gateway"], text)
                }
                Label { text: "DNS" }
                IPTextField {
                    id: dnsField
                    objectName: "dns"
                    Layout.fillWidth: true
                    onTextChanged: if (page.ready) page.setDoc(["network", "ipv4", "dns"], text)
                }
            }

            SectionTitle { text: "NTP" }
            Label { text: " Часовой пояс" }
            ComboBox {
                id: timeZone
                objectName: "timeZone"
                Layout.fillWidth: true
                model: JSL_Aerix.timeZones.map(function(z) { return z[1] })
                onActivated: page.setDoc(["device", "timezone"], JSL_Aerix.timeZones[currentIndex][0])
            }

            Loader {
                id: extraLoader
                Layout.fillWidth: true
            }
        }
    }

    component SectionTitle: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        font.bold: true
        font.pointSize: 13
        color: window.Universal.accent
    }

    AerixQuestion {
        id: uploadSettingsPopup
        objectName: "uploadSettingsPopup"
        busy: page.busy
        heading: "Сохранение параметров"
        text: "Параметры контроллера были изменены. Сохранить в устройство? После сохранения параметров контроллер будет перезагружен."
        actionText: "Сохранить"
        onAction: {
            close()
            page.setDeviceConfigs()
        }
    }

    AerixQuestion {
        id: backSettingsPopup
        objectName: "backSettingsPopup"
        busy: page.busy
        heading: "Сохранение параметров"
        text: "Параметры контроллера были изменены. При продолжении все изменения будут сброшены на первоначальные значения."
        actionText: "Продолжить"
        onAction: {
            close()
            JSL.ui.previos()
        }
    }

    AerixQuestion {
        id: factoryResetPopup
        objectName: "factoryResetPopup"
        busy: page.busy
        heading: "Восстановление настроек"
        text: "<strong>Внимание!</strong><br><br>Данная операция приведет к удалению всех файлов и настроек хранимых в контроллере.<br>Проект будет сохранен."
        actionText: "Сбросить"
        onAction: {
            page.factoryReset()
            close()
        }
    }

    AerixQuestion {
        id: settingsResetPopup
        objectName: "settingsResetPopup"
        busy: page.busy
        heading: "Сброс настроек"
        text: "<strong>Внимание!</strong><br><br>Данная операция приведет к удалению настроек хранимых в контроллере.<br>Проект и файлы будут сохранены."
        actionText: "Сбросить"
        onAction: {
            page.settingsReset()
            close()
        }
    }

    AerixQuestion {
        id: uploadFirwarePopup
        objectName: "uploadFirwarePopup"
        property string lastFirmware: ""
        property string lastFirmwarePath: ""
        busy: page.busy
        heading: "Обновление версии"
        text: lastFirmware.length === 0 ? "Обновление версии не найдено." : "Для загрузки доступна версия " + lastFirmware
        actionText: "Загрузить"
        actionEnabled: lastFirmware.length > 0
        onAction: {
            close()
            page.startUpdate()
        }
    }

    AerixNetworks {
        id: setNewSSIDPopup
        objectName: "setNewSSIDPopup"
        model: nearWiFiSSIDs
        onNetworkClicked: function(ssid) { page.rowClicked(ssid) }
        onOtherNetworkClicked: page.otherNetwork()
        onRemoveFavouriteClicked: function(ssid) { page.removeFromFav(ssid) }
        onNewPasswordClicked: function(ssid) { page.newPassword(ssid) }
    }
}
