import QtQuick
import QtQuick.Controls
import "Components"
import "Components/entries.js" as Entries
import "logic.js" as JSL

SettingsForm {
    id: settingsPage

    property bool forwardVisible: false
    property string currentUrl: "qrc:/Settings.qml"
    property string previosCaption: qsTr("<<<Назад")
    property bool previosVisible: true
    // The field the key file dialog fills.
    property var keyFileTarget: null

    // What the key store holds; the labels follow it, and a language switch, through bindings.
    property var installedKeys: []
    property string lockKeyName: ""
    // Whether the key file reads, and why not (PERSON.containerState()).
    property var keyContainer: ({ problem: 0 })
    // The change of the keys that waits for the key file: {run, done}, `run` making the
    // change and giving the store's message, `done` showing it. Another copy of the program
    // may be changing the file; the window answers meanwhile, and the user may give up.
    property var keyChange: null

    function changeKeys(run, done) {
        keyChange = { run: run, done: done }
        PERSON.takeContainer()
    }

    function endKeyChange(message) {
        var change = keyChange
        keyChange = null
        keyWaitDialog.close()
        if (change)
            change.done(message !== undefined ? message : change.run())
    }

    function cancelKeyChange() {
        if (!keyChange)
            return
        keyChange = null
        PERSON.releaseContainer()
        keyWaitDialog.close()
    }

    function updateLabelTestKey() {
        installedKeys = PERSON.installedKeys()
        keyContainer = PERSON.containerState()
        lockKeyName = PERSON.getLockKey()
        if (lockKeyName.length === 0) {
            checkBoxPerson.checked = false
            checkBoxPerson.enabled = false
        } else {
            checkBoxPerson.enabled = true
        }
        clientKeyRemove.enabled = installedKeys.length > 0
        lockKeyRemove.enabled = lockKeyName.length > 0
    }

    // A key without a name still has an entry the user can see and pick.
    function keyTitle(name) {
        return name.length > 0 ? name : qsTr("(без имени)")
    }

    function containerWhy() {
        switch (keyContainer.problem) {
        case 1: return qsTr("файл повреждён или не подходит к паролю в системных настройках")
        case 2: return qsTr("пароль к нему не найден в системных настройках")
        default: return qsTr("его не удаётся открыть (%1)").arg(keyContainer.detail)
        }
    }

    labelTestKey.text: keyContainer.problem > 0
                       ? qsTr("Файл ключей %1 не читается: %2. Ключи из него недоступны; файл не изменится, пока вы не решите начать новый.")
                         .arg(keyContainer.path).arg(containerWhy())
                       : installedKeys.length === 0 ? qsTr("Нет установленных ключей")
                                                    : qsTr("Установлены следующие ключи : %1").arg(installedKeys.map(keyTitle).join(", "))
    labelSetKey.text: lockKeyName.length === 0 ? qsTr("Ключ блокировки не установлен")
                                               : qsTr("Установлен ключ блокировки %1").arg(lockKeyName)

    function showMessage(title, text) {
        msgDialog.title = title
        msgText.text = text
        msgDialog.open()
    }

    function askPassword(path, lock) {
        if (path.length === 0)
            return
        dialogPassword.keyFile = path
        dialogPassword.lockKey = lock
        // Nothing is written over a key file that does not read but with the user's yes.
        if (keyContainer.problem > 0) {
            dialogNewContainer.open()
            return
        }
        passwordField.text = ""
        dialogPassword.open()
    }

    function browseKeyFile(field) {
        keyFileTarget = field
        keyFileDialog.open()
    }

    Component.onCompleted: {
        binFileSource.currentIndex = appSettings.loadBinMode === 1 ? 1 : 0
        serverPath.text = appSettings.sourceBinFile.toString()
        proxyMode.currentIndex = appSettings.proxyMode
        ipAddress.text = appSettings.ipProxy
        port.text = String(appSettings.portProxy)
        checkBoxPerson.checkState = appSettings.personBeforeLoadProject
        var lang = languageSource.indexOfValue(appSettings.language)
        languageSource.currentIndex = lang < 0 ? 0 : lang
        updateLabelTestKey()
    }

    // Back stores what the page shows: a port the field refuses holds it until mended.
    function onPrevios() {
        return Entries.heldBack(settingsPage)
    }

    Component.onDestruction: {
        cancelKeyChange()
        appSettings.loadBinMode = binFileSource.currentIndex
        appSettings.sourceBinFile = serverPath.text
        appSettings.proxyMode = proxyMode.currentIndex
        // The field may still have the focus: its unfinished edit is taken back first, and
        // an address it cannot take back to a whole one leaves the stored one as it was.
        ipAddress.finishEditing()
        if (ipAddress.acceptableInput)
            appSettings.ipProxy = ipAddress.text
        // A port the field refuses leaves the stored one as it was.
        if (port.acceptable)
            appSettings.portProxy = port.value
        appSettings.personBeforeLoadProject = checkBoxPerson.checkState
    }

    languageSource.onActivated: {
        var value = languageSource.currentValue
        if (value === appSettings.language)
            return
        appSettings.language = value
        // New entry texts reset the boxes to their first entry: keep the user's choice.
        var source = binFileSource.currentIndex
        var proxy = proxyMode.currentIndex
        INFO.applayTranslator(value)
        binFileSource.currentIndex = source
        proxyMode.currentIndex = proxy
        // The key labels are set from code, not bound: set them again in the new language.
        updateLabelTestKey()
    }

    clientKeyBrowse.onClicked: browseKeyFile(clientKeyFile)
    lockKeyBrowse.onClicked: browseKeyFile(lockKeyFile)
    clientKeyInstall.onClicked: askPassword(clientKeyFile.text, false)
    lockKeyInstall.onClicked: askPassword(lockKeyFile.text, true)

    lockKeyRemove.onClicked: {
        changeKeys(function () { return PERSON.removeLockKey() }, function (message) {
            if (message.length === 0)
                showMessage(qsTr("Сообщение"), qsTr("Успешное удаление ключа"))
            else
                showMessage(qsTr("Ошибка"), qsTr("Ошибка удаления.%1 ").arg(message))
            updateLabelTestKey()
        })
    }

    Connections {
        target: PERSON
        function onContainerTaken() {
            if (settingsPage.keyChange)
                settingsPage.endKeyChange()
            else
                PERSON.releaseContainer()
        }
        function onContainerRefused(text) {
            settingsPage.endKeyChange(text)
        }
        function onWaitingChanged() {
            if (PERSON.waiting && settingsPage.keyChange)
                keyWaitDialog.open()
        }
    }

    clientKeyRemove.onClicked: {
        // Another copy of the program may have changed the keys since the page showed them.
        updateLabelTestKey()
        if (installedKeys.length === 0)
            return
        keyChoice.currentIndex = 0
        dialogKeyName.open()
    }

    Dialog {
        id: dialogPassword
        objectName: "dialogPassword"
        property string keyFile: ""
        property bool lockKey: false
        title: qsTr("Введите пароль")
        modal: true
        anchors.centerIn: parent
        // A width of its own: sized by its content, the dialog and its buttons asked each
        // other for a width and did not always settle on one that holds the field.
        width: Math.min(settingsPage.width - 40, 360)
        standardButtons: Dialog.Ok | Dialog.Cancel
        TextField {
            id: passwordField
            objectName: "passwordField"
            width: dialogPassword.availableWidth
            echoMode: TextInput.Password
            focus: true
        }
        // A password typed at once goes into the field, also after an error message.
        onOpened: passwordField.forceActiveFocus()
        onAccepted: {
            var file = keyFile
            var password = passwordField.text
            var lock = lockKey
            settingsPage.changeKeys(function () { return PERSON.installClientKey(file, password, lock) },
                                    function (message) {
                settingsPage.updateLabelTestKey()
                if (message.length > 0) {
                    // The file chosen stays, for another try with another password.
                    settingsPage.showMessage(qsTr("Ошибка"), message)
                    return
                }
                clientKeyFile.text = ""
                lockKeyFile.text = ""
            })
        }
    }

    Dialog {
        id: dialogNewContainer
        objectName: "dialogNewContainer"
        title: qsTr("Файл ключей не читается")
        modal: true
        anchors.centerIn: parent
        width: Math.min(settingsPage.width * 2 / 3, 500)
        standardButtons: Dialog.Yes | Dialog.No
        Label {
            objectName: "newContainerText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Начать новый файл ключей? Нечитаемый файл останется на диске под именем %1, его ключи в новый файл не перейдут.")
                  .arg(settingsPage.keyContainer.backup)
        }
        onAccepted: {
            settingsPage.changeKeys(function () { return PERSON.setContainerAside() }, function (message) {
                settingsPage.updateLabelTestKey()
                if (message.length > 0) {
                    settingsPage.showMessage(qsTr("Ошибка"), message)
                    return
                }
                settingsPage.askPassword(dialogPassword.keyFile, dialogPassword.lockKey)
            })
        }
    }

    // The key is picked from the list: a name may be empty, or hold blanks nobody would type.
    Dialog {
        id: dialogKeyName
        objectName: "dialogKeyName"
        title: qsTr("Выберите ключ для удаления")
        modal: true
        anchors.centerIn: parent
        // As wide as its title, which is longer than the list's usual names.
        width: Math.min(settingsPage.width - 40, Math.max(360, implicitHeaderWidth))
        standardButtons: Dialog.Ok | Dialog.Cancel
        ComboBox {
            id: keyChoice
            objectName: "keyChoice"
            width: dialogKeyName.availableWidth
            model: settingsPage.installedKeys.map(settingsPage.keyTitle)
            focus: true
        }
        onAccepted: {
            var index = keyChoice.currentIndex
            var name = index >= 0 ? settingsPage.installedKeys[index] : ""
            settingsPage.changeKeys(function () { return PERSON.removeClientKeyAt(index, name) }, function (message) {
                settingsPage.updateLabelTestKey()
                if (message.length === 0)
                    settingsPage.showMessage(qsTr("Сообщение"), qsTr("Успешное удаление ключа"))
                else
                    settingsPage.showMessage(qsTr("Ошибка"), qsTr("Ошибка удаления. %1").arg(message))
            })
        }
    }

    // While another copy of the program changes the key file: the change waits its turn,
    // and Cancel gives it up, leaving the keys as they are.
    Dialog {
        id: keyWaitDialog
        objectName: "keyWaitDialog"
        title: qsTr("Файл ключей занят")
        modal: true
        anchors.centerIn: parent
        width: Math.min(settingsPage.width - 40, Math.max(420, implicitHeaderWidth))
        closePolicy: Popup.CloseOnEscape
        standardButtons: Dialog.Cancel
        Row {
            width: keyWaitDialog.availableWidth
            spacing: 12
            BusyRing {
                id: keyWaitRing
                objectName: "keyWaitRing"
                anchors.verticalCenter: parent.verticalCenter
                running: keyWaitDialog.visible
            }
            Label {
                objectName: "keyWaitText"
                width: parent.width - keyWaitRing.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                text: qsTr("Файл ключей сейчас изменяет другая копия программы. Изменение будет сделано, как только она закончит.")
            }
        }
        onRejected: settingsPage.cancelKeyChange()
    }

    Dialog {
        id: msgDialog
        objectName: "msgDialog"
        modal: true
        anchors.centerIn: parent
        width: Math.min(settingsPage.width * 2 / 3, 500)
        standardButtons: Dialog.Ok
        Label {
            id: msgText
            objectName: "message"
            width: parent.width
            wrapMode: Text.WordWrap
        }
    }

    OpenFileDialog {
        id: keyFileDialog
        title: qsTr("Выбор файла ключа")
        nameFilters: [qsTr("Файл ключа (*.keybin)")]
        onAccepted: {
            if (settingsPage.keyFileTarget)
                settingsPage.keyFileTarget.text = JSL.localPath(selectedFile)
        }
    }
}
