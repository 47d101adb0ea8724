import QtQuick
import QtQuick.Controls

Page {
    property alias versionText: version.text
    property alias buildText: build.text
    property alias qtText: qtVersion.text

    title: qsTr("Начало")

    Image {
        id: logo
        width: 330
        height: 148
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -65
        source: "qrc:/logo.svg"
        sourceSize.width: 330
        sourceSize.height: 148
        fillMode: Image.PreserveAspectFit
    }

    Label {
        id: version
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: 1
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 47
    }

    Label {
        id: build
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 36 - height / 2
        font.pointSize: 9
    }

    Label {
        id: qtVersion
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18 - height / 2
        font.pointSize: 9
    }
}
