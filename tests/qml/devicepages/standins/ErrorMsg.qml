import QtQuick
import QtQuick.Controls

// Stand-in for the error page until it lands.
Page {
    property string msgTitle
    property string msgDetail
    property string previosCaption: qsTr("<<< Отмена")
    property bool previosVisible: true
    property var previosParams
    Column {
        anchors.centerIn: parent
        Label { text: "\u26A0 " + msgTitle }
        Label { text: msgDetail }
    }
}
