import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Page {
    property alias versionText: version.text
    property alias buildText: build.text
    property alias qtText: qtVersion.text

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/logo.svg"
            sourceSize.width: 128
            sourceSize.height: 128
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: CUSTOMIZATION.applicationName()
            font.pixelSize: 32
        }
        Label {
            id: version
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            id: build
            Layout.alignment: Qt.AlignHCenter
            opacity: 0.7
        }
        Label {
            id: qtVersion
            Layout.alignment: Qt.AlignHCenter
            opacity: 0.7
        }
    }
}
