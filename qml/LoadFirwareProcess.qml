import QtQuick
import QtQuick.Controls
import "Components"

// Sends a firmware image to a network device and shows how it goes.
Page {
    id: page

    property var connection: ({})
    property var parameters: ({})
    property var settings: ({})
    property string firmwarePath: ""
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: false
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool forwardHome: true
    property string previosCaption: qsTr("<<< Отмена")
    property bool previosVisible: true
    property alias caption: waitMessage.message
    property alias indicator: waitMessage.indicator
    property bool connected: false

    function setLongProcess(on) {
        console.log("longProcess = " + on)
        window.longProcess = on
    }

    function disconnectAllSignals() {
        if (!connected)
            return
        connected = false
        TCPMNG.uploadProgress.disconnect(page.uploadProgress)
        TCPMNG.uploadError.disconnect(page.uploadError)
        TCPMNG.uploadFinished.disconnect(page.uploadFinished)
    }

    function startUploadProcess() {
        console.log("Запуск процесса загрузки")
        setLongProcess(true)
        disconnectAllSignals()
        TCPMNG.uploadProgress.connect(page.uploadProgress)
        TCPMNG.uploadError.connect(page.uploadError)
        TCPMNG.uploadFinished.connect(page.uploadFinished)
        connected = true
        var password = settings && settings.identification && settings.identification.web
                ? settings.identification.web.password : ""
        TCPMNG.upload(String(password), parameters.uid, connection.devIP, firmwarePath)
    }

    function uploadProgress(uid, bytesSent, bytesTotal) {
        console.log("uploadProgress", bytesSent, bytesTotal)
        if (Number(bytesTotal) === 0)
            return
        caption = qsTr("Обновление версии прошивки %1%").arg(Math.ceil(bytesSent / bytesTotal * 100))
        indicator = true
    }

    function uploadError(uid, errString) {
        console.log("uploadError", uid, errString)
        disconnectAllSignals()
        setLongProcess(false)
        caption = qsTr("Ошибка обновления версии прошивки. %1.").arg(errString)
        indicator = false
    }

    function uploadFinished(uid, ok) {
        disconnectAllSignals()
        setLongProcess(false)
        indicator = false
        if (ok === true) {
            caption = qsTr("Успешное обновление версии прошивки.")
            previosVisible = false
            forwardVisible = true
        } else {
            caption = qsTr("Ошибка обновления версии прошивки")
        }
    }

    function onPrevios() {
        disconnectAllSignals()
        setLongProcess(false)
        TCPMNG.abortHTTP()
        return false
    }

    function onForward() {
        console.log("LoadFirwareProcess onForward()")
        return false
    }

    title: qsTr("Обновление версии")

    Component.onCompleted: startUploadProcess()
    Component.onDestruction: {
        console.log("longProcess = false")
        disconnectAllSignals()
    }

    VWaitMessage {
        id: waitMessage
        anchors.fill: parent
        message: qsTr("Обновление версии...")
    }
}
