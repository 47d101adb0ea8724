import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"

Page {
    id: form

    property alias devCaption: devCaption.text
    property alias devVersion: devVersion.text
    property alias devAVersionText: devAVersion.text
    property alias devAVersionColor: devAVersion.color
    property alias devAVersion: devAVersion
    property alias devProjectVer: devProjectVer.text
    property alias devAProjectVerText: devAProjectVer.text
    property alias devAProjectVer: devAProjectVer
    property alias devImagePath: devImage.source
    property alias devMBAddr: devMBAddr
    property alias devPortSpeed: devPortSpeed
    property alias devPortParity: devPortParity
    property alias resetBtn: resetBtn
    property alias chgDevParamsBtn: chgDevParamsBtn
    property bool portVisible: true
    property alias tfIP: tfIP
    property alias tfNetName: tfNetName
    property alias needPairingVisible: needPairing.visible
    property bool addrMarker: false
    property bool speedMarker: false
    property bool parityMarker: false
    property alias blinkButton: blinkButton
    property alias updateButton: updateButton

    signal buttonUpdateClicked()

    title: qsTr("Системная информация о контроллере.")

    Label { id: captionTitle; x: 50; y: 50; text: qsTr("Название контроллера:") }
    Label {
        id: devCaption
        objectName: "devCaption"
        anchors.left: captionTitle.right
        anchors.leftMargin: 8
        anchors.baseline: captionTitle.baseline
        font.bold: true
    }

    Label { id: versionTitle; x: 50; y: 80; text: qsTr("Версия ядра:") }
    Label {
        id: devVersion
        objectName: "devVersion"
        anchors.left: versionTitle.right
        anchors.leftMargin: 8
        anchors.baseline: versionTitle.baseline
    }
    BlinkMarker {
        id: devAVersion
        objectName: "devAVersion"
        anchors.left: devVersion.right
        anchors.leftMargin: 6
        anchors.baseline: versionTitle.baseline
    }

    Label { id: projectTitle; x: 50; y: 110; text: qsTr("Версия проекта:") }
    Label {
        id: devProjectVer
        objectName: "devProjectVer"
        anchors.left: projectTitle.right
        anchors.leftMargin: 8
        anchors.baseline: projectTitle.baseline
    }
    ProjectMarker {
        id: devAProjectVer
        objectName: "devAProjectVer"
        anchors.left: devProjectVer.right
        anchors.leftMargin: 6
        anchors.baseline: projectTitle.baseline
        anchors.right: devImage.left
        anchors.rightMargin: 10
        wrapMode: Text.WordWrap
    }

    Image {
        id: devImage
        objectName: "devImage"
        anchors.right: parent.right
        anchors.rightMargin: 17
        y: 25
        height: 376
        width: source.toString() === "" ? 0 : 258
        fillMode: Image.PreserveAspectFit
    }

    GridLayout {
        id: portBox
        objectName: "portBox"
        visible: form.portVisible
        x: 50
        anchors.top: devAProjectVer.bottom
        anchors.topMargin: 10
        width: Math.min(350, devImage.x - 10 - x)
        columns: 3
        // The markers keep their column while hidden.
        columnSpacing: 8
        rowSpacing: 8

        // At the top, beside the field: its refusal reason makes the row taller under it.
        Label { text: qsTr("Modbus адрес:"); Layout.preferredHeight: 32; Layout.alignment: Qt.AlignTop; verticalAlignment: Text.AlignVCenter }
        ModbusAddressField {
            id: devMBAddr
            objectName: "devMBAddr"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        Label { id: addrMarker; objectName: "addrMarker"; text: form.addrMarker ? "*" : ""; font.bold: true; font.pointSize: 12; Layout.preferredWidth: 12; Layout.preferredHeight: 32; Layout.alignment: Qt.AlignTop; verticalAlignment: Text.AlignVCenter }

        Label { text: qsTr("Скорость:") }
        PortSpeedBox {
            id: devPortSpeed
            objectName: "devPortSpeed"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        Label { id: speedMarker; objectName: "speedMarker"; text: form.speedMarker ? "*" : ""; font.bold: true; font.pointSize: 12; Layout.preferredWidth: 12 }

        Label { text: qsTr("Четность:") }
        PortParityBox {
            id: devPortParity
            objectName: "devPortParity"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        Label { id: parityMarker; objectName: "parityMarker"; text: form.parityMarker ? "*" : ""; font.bold: true; font.pointSize: 12; Layout.preferredWidth: 12 }

        RowLayout {
            Layout.columnSpan: 3
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                id: resetBtn
                objectName: "resetBtn"
                visible: form.addrMarker || form.speedMarker || form.parityMarker
                Layout.preferredWidth: Math.max(136, implicitWidth)
                Layout.preferredHeight: 32
                text: qsTr("Отмена")
            }
            Button {
                id: chgDevParamsBtn
                objectName: "chgDevParamsBtn"
                visible: form.addrMarker || form.speedMarker || form.parityMarker
                Layout.preferredWidth: Math.max(171, implicitWidth)
                Layout.preferredHeight: 32
                text: qsTr("Сменить параметры")
            }
        }
        InfoNote {
            Layout.columnSpan: 3
            Layout.fillWidth: true
            text: qsTr("Внимание!! Поддерживается смена параметров только порта COM0.")
        }
    }

    ColumnLayout {
        id: netBox
        objectName: "netBox"
        x: 50
        anchors.top: devAProjectVer.bottom
        anchors.topMargin: 10
        width: Math.min(350, devImage.x - 10 - x)
        visible: !form.portVisible
        spacing: 8

        Label { text: qsTr("IP адрес") }
        TextField { id: tfIP; objectName: "tfIP"; readOnly: true; Layout.fillWidth: true }
        Label { text: qsTr("Сетевое имя") }
        TextField { id: tfNetName; objectName: "tfNetName"; readOnly: true; Layout.fillWidth: true }
        Label {
            id: needPairing
            objectName: "needPairing"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: "#FF0000"
            text: qsTr("Требуется сопряжение с контроллером")
        }
        Button {
            id: blinkButton
            objectName: "blinkButton"
            Layout.fillWidth: true
            text: qsTr("Подсветить контроллер")
        }
        Button {
            id: updateButton
            objectName: "updateButton"
            Layout.fillWidth: true
            text: qsTr("Обновление ядра")
            onClicked: form.buttonUpdateClicked()
        }
    }
}
