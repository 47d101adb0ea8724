import QtQuick
import QtQuick.Controls

Page {
    id: page

    property alias msgTitle: titleLabel.text
    property alias msgDetail: detailLabel.text

    // A detail too long for the lower half lifts the heading and itself as far as the
    // heading may go; what still does not fit scrolls, above the window's bottom bar.
    readonly property real margin: 12
    readonly property real lift: Math.max(0, Math.min(detailLabel.height - (height / 2 + 16 - margin),
                                                      height / 2 - 30 - margin
                                                      - Math.max(titleLabel.height / 2, sign.height - titleLabel.height / 2)))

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
        anchors.verticalCenterOffset: -30 - page.lift
        textFormat: Text.RichText
        text: qsTr("Заголовок сообщения")
        font.pixelSize: 18
    }

    // A detail of several lines grows downwards, clear of the heading above it.
    Flickable {
        id: detailArea
        objectName: "detailArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.verticalCenter
        anchors.topMargin: -16 - page.lift
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        height: Math.max(0, Math.min(detailLabel.height, page.height / 2 + 16 + page.lift - page.margin))
        contentWidth: width
        contentHeight: detailLabel.height
        clip: contentHeight > height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: detailArea.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Label {
            id: detailLabel
            objectName: "detailLabel"
            width: detailArea.width
            height: Math.max(39, implicitHeight)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Подробно")
        }
    }
}
