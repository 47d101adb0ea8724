import QtQuick

// A failure message; Back leaves it and hands previosParams to the page below.
ErrorMsgForm {
    property string previosCaption: qsTr("<<< Отмена")
    property bool previosVisible: true
    property var previosParams
}
