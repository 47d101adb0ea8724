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
    // How far the upload has come; the caption follows it, a language switch too.
    property string uploadState: ""
    property int uploadPercent: 0
    property string uploadErrorText: ""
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
        uploadPercent = Math.ceil(bytesSent / bytesTotal * 100)
        uploadState = "progress"
        indicator = true
    }

    function uploadError(uid, errString) {
        console.log("uploadError", uid, errString)
        disconnectAllSignals()
        setLongProcess(false)
        page.uploadErrorText = String(errString)
        uploadState = "error"
        indicator = false
    }

    function uploadFinished(uid, ok) {
        disconnectAllSignals()
        setLongProcess(false)
        indicator = false
        if (ok === true) {
            uploadState = "done"
            previosVisible = false
            forwardVisible = true
        } else {
            uploadState = "failed"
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
        message: {
            switch (page.uploadState) {
            case "progress": return qsTr("Обновление версии прошивки %1%").arg(page.uploadPercent)
            case "error": return qsTr("Ошибка обновления версии прошивки. %1.").arg(page.uploadErrorText)
            case "done": return qsTr("Успешное обновление версии прошивки.")
            case "failed": return qsTr("Ошибка обновления версии прошивки")
            default: return qsTr("Обновление версии...")
            }
        }
    }
}
