import QtQuick
import QtQuick.Controls

// Stand-in for the search settings page until it is built.
Page {
    property string currentUrl: "qrc:/ConfigDevSearch.qml"
    property bool previosVisible: true
    property var connection
    property var parameters
    property var settings

    title: qsTr("Настройки поиска")
}
