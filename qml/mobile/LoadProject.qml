import QtQuick
import QtQuick.Controls

// Stands in for the mobile set's project page: it only takes the found device.
Page {
    property var connection: ({})
    property var settings: ({})
    property var parameters: ({})
    property string currentUrl: "qrc:/mobile/LoadProject.qml"
    property string previosCaption: "<<< Назад"
    property bool previosVisible: true
    property bool forwardVisible: false

    title: "Загрузка проекта"
}
