import QtQuick
import QtQuick.Controls

// Stands in for the mobile set's settings page: it holds the device settings
// document and shows the settings block a page hands it, in a scrolling area.
Page {
    id: configuration

    property var connection: ({})
    property var parameters: ({})
    property var settings: ({})
    property Component settinsComponentSource: null
    property alias scrollViewContent: flickable
    property string previosCaption: "<<< Назад"
    property bool previosVisible: true
    property bool forwardVisible: false

    title: "Настройка"

    Flickable {
        id: flickable
        objectName: "scrollViewContent"
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        contentWidth: width
        contentHeight: loader.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Loader {
            id: loader
            objectName: "settingsLoader"
            width: flickable.width
            sourceComponent: configuration.settinsComponentSource
        }
    }
}
