import QtQuick
import QtQuick.Controls
import Qt.labs.platform as Platform
import "Components"
import "logic.js" as JSL
import "devices.js" as DEVICES

// What to do with the identified controller: configure it, or load a project into it.
LoadProjectForm {
    id: page

    property var connection: ({})
    property var settings: ({})
    property var parameters: ({})
    readonly property var entry: DEVICES.devices[parameters.hwType]
    property string currentUrl: "qrc:/LoadProject.qml"
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/LoadProjectProcess.qml"
    property var forwardParams: ({ connection: page.connection, settings: page.settings, parameters: page.parameters })
    property bool forwardReplace: false
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true

    // What the programming service knows of this controller; asked again whenever the page
    // comes back, after a cancelled or failed load above it too.
    property var controllerState: ({})

    signal leaving()

    function refreshControllerState() {
        controllerState = LOADER.controllerState(parameters.uid !== undefined ? String(parameters.uid) : "", connection)
    }

    function isConfigFile() {
        return DEVICES.getConfigFile(parameters.hwType, parameters.swGuid) !== ""
    }

    function isBinResourceFile() {
        return entry !== undefined && entry.binfile !== undefined
    }

    function viewProjectInfo() {
        if (appSettings.loadBinMode !== 0)
            return
        var info = LOADER.projectFile(resourceFile.checked && isBinResourceFile() ? entry.binfile : selectedFile.text)
        if (info.errorDetail !== undefined) {
            labelHWType = ""
            labelCode = ""
            labelVersion = ""
            return
        }
        labelCode = info.SWUid !== undefined ? info.SWUid : ""
        labelVersion = info.SWVersion + "." + info.SWBuild
        labelHWType = info.HWType in DEVICES.devices ? DEVICES.devices[info.HWType].caption : "неизвестный" + info.HWType
    }

    function duiParams(description) {
        var p = forwardParams
        p.configFile = description
        p.device = DEVICE
        p.showPreloads = false
        p.isConstructor = false
        p.start = "screen"
        p.entropy = 16
        return p
    }

    function loadDUIFromDevice() {
        JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Подождите..." }, replace: false })
        JSL.loadProject({
            connection: connection, parameters: parameters, settings: settings,
            needPairing: forwardParams.needPairing, loadDUIFile: true,
            message: function (text, uid) { console.log(text) },
            endload: function (result, uid) {
                JSL.ui.forward({ url: "qrc:/Constructor.qml", params: duiParams(result), replace: true })
            },
            error: function (map, uid) {
                JSL.ui.error({ title: qsTr("Внимание"), msgTitle: "Ошибка загрузки файла конфигурации из устройства",
                               msgDetail: map.errorDetail, previos: qsTr("<<< Назад") })
            },
            abort: page.leaving
        })
    }

    function onForward() {
        var p = forwardParams
        if (resourceFile.checked && isBinResourceFile())
            p.binfile = entry.binfile
        else if (appSettings.loadBinMode === 1)
            p.binfile = httpFile.text
        else
            p.binfile = selectedFile.text
        p.resetEEPROM = resetEEPROM.checked
        p.needPairing = entry !== undefined && entry.pairing !== undefined ? entry.pairing : true
        p.lock = appSettings.personBeforeLoadProject === 2
        if (radioButtonLoadPrj.checked) {
            forwardUrl = "qrc:/LoadProjectProcess.qml"
            return false
        }
        DEVICE.dataSource = DATA
        if (configFile.text !== "") {
            FILEIO.setPath(configFile.text)
            var bytes = FILEIO.readBinary()
            // An empty read comes as a buffer whose length cannot even be asked for.
            var size = 0
            try {
                size = bytes ? bytes.byteLength : 0
            } catch (e) {
                size = 0
            }
            if (!size) {
                JSL.ui.error({ title: qsTr("Внимание"), msgTitle: qsTr("Ошибка чтения файла"),
                               msgDetail: FILEIO.lastError(), previos: qsTr("<<< Назад"), replace: false })
                return true
            }
            if (FILEIO.getSuffics() === "cfg") {
                forwardUrl = "qrc:/Constructor.qml"
                duiParams(FILEIO.decrypto(bytes))
            } else {
                forwardUrl = "qrc:/ConfigTable.qml"
                p.configFilePath = configFile.text
            }
            return false
        }
        if (isConfigFile()) {
            forwardUrl = DEVICES.getConfigFile(parameters.hwType, parameters.swGuid)
            p.configFilePath = configFile.text
            p.forwardUrl = "qrc:/ConfigDevSearch.qml"
            return false
        }
        loadDUIFromDevice()
        return true
    }

    loadBinMode: appSettings.loadBinMode
    programmingMode: controllerState.programmingMode !== undefined ? controllerState.programmingMode : 0
    codeRowVisible: !CUSTOMIZATION.uploadOnlyUpdateFiles()
    radioButtonConfig.enabled: parameters.invalidProject !== true
    resourceFile.enabled: radioButtonLoadPrj.checked && isBinResourceFile()
    radioButtonLoadPrj.onToggled: viewProjectInfo()
    resourceFile.onToggled: viewProjectInfo()
    selectedFile.onEditingFinished: viewProjectInfo()
    selectedFileButton.onClicked: projectDialog.open()
    configFileButton.onClicked: configDialog.open()

    AppSettings {
        id: folders
        property url folderProject: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        property url folderConfig: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
    }

    OpenFileDialog {
        id: projectDialog
        objectName: "projectDialog"
        title: "Выбор файла проекта"
        nameFilters: CUSTOMIZATION.uploadOnlyUpdateFiles() ? ["Update files (*.upd)"]
                                                           : ["Bin files (*.bin)", "Update files (*.upd)"]
        currentFolder: folders.folderProject
        onAccepted: {
            page.selectedFile.text = JSL.localPath(selectedFile)
            page.viewProjectInfo()
            folders.folderProject = currentFolder
        }
    }

    OpenFileDialog {
        id: configDialog
        title: "Выбор файла конфигурирования"
        nameFilters: ["Файл конфигурации (*.cfg)", "Json files (*.json)"]
        currentFolder: folders.folderConfig
        onAccepted: {
            page.configFile.text = JSL.localPath(selectedFile)
            folders.folderConfig = currentFolder
        }
    }

    StackView.onActivated: {
        // Back from a device page: its link lets the port go before a load may want it.
        JSL.releaseDeviceLink(StackView.view)
        refreshControllerState()
    }

    Component.onCompleted: {
        refreshControllerState()
        if (parameters.invalidProject !== true && isConfigFile())
            radioButtonConfig.checked = true
        else
            radioButtonLoadPrj.checked = true
        resourceFile.checked = isBinResourceFile()
        resetEEPROM.checked = entry !== undefined && entry.resetEEPROM !== undefined ? entry.resetEEPROM === true : false
        viewProjectInfo()
    }

    Component.onDestruction: page.leaving()
}
