import QtQuick
import QtQuick.Controls

// Stand-in for the project page until it is built.
Page {
    property var connection
    property var parameters
    property var settings
    property string currentUrl: "qrc:/LoadProject.qml"
    property bool previosVisible: true

    title: qsTr("Загрузка проекта")
}
