import QtQuick
import QtQuick.Controls

// Stand-in for the program settings page until it is built.
Page {
    property string currentUrl: "qrc:/Settings.qml"
    property bool previosVisible: true

    title: qsTr("Настройки")
}
