import QtQuick
import QtQuick.Controls

Page {
    property alias msgTitle: titleLabel.text
    property alias msgDetail: detailLabel.text

    title: qsTr("Внимание.")

    Label {
        id: sign
        anchors.right: titleLabel.left
        anchors.rightMargin: 20
        anchors.bottom: titleLabel.bottom
        textFormat: Text.RichText
        text: "&#x26A0;"
        font.pixelSize: titleLabel.font.pixelSize * 2
    }

    Label {
        id: titleLabel
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -30
        textFormat: Text.RichText
        text: qsTr("Заголовок сообщения")
        font.pixelSize: 18
    }

    // A detail of several lines grows downwards, clear of the heading above it.
    Label {
        id: detailLabel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.verticalCenter
        anchors.topMargin: -16
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        height: Math.max(39, implicitHeight)
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Подробно")
    }
}
