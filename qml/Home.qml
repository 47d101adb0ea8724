import QtQuick
import QtQuick.Controls
import "logic.js" as JSL

// The start page: the root of the page stack for the whole run.
HomeForm {
    property string forwardCaption: "Вперед >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property string currentUrl: "qrc:/Home.qml"

    versionText: qsTr("Конфигуратор контроллеров BranTel v ") + Qt.application.version
    buildText: INFO.getCompileData()
    qtText: INFO.getVersionQT()

    // Back at the start from the device pages: their link lets the port go.
    StackView.onActivated: JSL.releaseDeviceLink(StackView.view)
}
