import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../Common"
import "qrc:/Devices/Gavro/logic.js" as JSL_Gavro

Page {
    id: page

    property string currentUrl: "qrc:/Devices/Gavro/CalibrationEnd.qml"
    property string previosCaption: "<<< Повтор калибровки"
    property string previosUrl: "qrc:/Devices/Gavro/GavroConfig.qml"
    property bool previosVisible: true
    property var previosParams
    property string forwardCaption: "Новый поиск >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool connected: false
    property alias volt: voltField.text
    property alias linkStatus: linkStatus

    function voltChange(id, value) {
        if (id === JSL_Gavro.getCurrentVoltName())
            volt = value
    }

    function follow(on) {
        if (connected)
            JSL_Gavro.DATA.dataChanged.disconnect(voltChange)
        connected = on
        if (on)
            JSL_Gavro.DATA.dataChanged.connect(voltChange)
    }

    function onActivated() {
        follow(true)
        linkStatus.variable = JSL_Gavro.DATA.variable(JSL_Gavro.getCurrentVoltName())
        JSL_Gavro.DATA.syncFrom("modbus", ["Voltage"])
        volt = JSL_Gavro.DATA.vars[JSL_Gavro.getCurrentVoltName()].value
    }

    title: qsTr("Калибровка Gavro")
    footer: LinkStatus { id: linkStatus; objectName: "linkStatus" }

    // Before the page below is activated: stopping on destruction would end its reads.
    StackView.onDeactivating: {
        follow(false)
        JSL_Gavro.DATA.syncStop("modbus")
    }
    Component.onDestruction: follow(false)

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 21 }
        spacing: 16
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Калибровка завершена. Проверьте значение, выдаваемое контроллером. Если напряжение выходит за пределы допустимых отклонений, проведите калибровку еще раз.")
        }
        RowLayout {
            spacing: 10
            Label { text: qsTr("Значение напряжения:") }
            TextField { id: voltField; objectName: "volt"; Layout.preferredWidth: 100; readOnly: true; enabled: false; text: "0" }
            Label { text: "Вольт" }
        }
    }
}
