import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

Page {
    id: page

    property alias page: page
    property alias scrollView: scrollView
    property alias comboBox_1: comboBox_1
    property alias comboBox_2: comboBox_2
    property alias comboBox_3: comboBox_3
    property alias comboBox_4: comboBox_4
    property alias comboBox_5: comboBox_5
    property alias comboBox_6: comboBox_6
    property alias comboBox_7: comboBox_7
    property alias comboBox_8: comboBox_8
    property alias default1: default1
    property alias default2: default2
    property alias default3: default3
    property alias default4: default4
    property alias default5: default5
    property alias model_uin: model_uin
    property alias model_uin_2: model_uin_2
    property alias saveButton: saveButton
    property alias loadButton: loadButton

    title: qsTr("Конфигурация Selmo")

    ListModel {
        id: model_uin
        ListElement { name: "Напряжение 0-10 V"; value: 1 }
        ListElement { name: "Ток"; value: 2 }
        ListElement { name: "Сопротивление"; value: 3 }
        ListElement { name: "Дискретный"; value: 4 }
        ListElement { name: "Счетчик"; value: 5 }
        ListElement { name: "Частота"; value: 6 }
    }

    ListModel {
        id: model_uin_2
        ListElement { name: "Напряжение 0-10 V"; value: 1 }
        ListElement { name: "Ток"; value: 2 }
        ListElement { name: "Сопротивление"; value: 3 }
        ListElement { name: "Дискретный"; value: 4 }
    }

    ColumnLayout {
        anchors.fill: parent

        ScrollView {
            id: scrollView
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.bottomMargin: 0
            clip: true
            // Shown while there is more to see, in the strip the content leaves free.
            ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

            Item {
                implicitWidth: scrollView.availableWidth - 16
                implicitHeight: content.implicitHeight

                ColumnLayout {
                    id: content
                    width: parent.width
                    spacing: 10

                    GroupBox {
                        Layout.fillWidth: true
                        title: qsTr("Универсальные входы Uin1 - Uin8")
                        background: Rectangle { y: parent.topPadding - parent.bottomPadding; width: parent.width; height: 1; color: "#929292" }

                        GridLayout {
                            width: parent.width
                            columns: 2

                            InputType { id: comboBox_1; caption: qsTr("Uin1"); model: model_uin }
                            InputType { id: comboBox_5; caption: qsTr("Uin5"); model: model_uin }
                            InputType { id: comboBox_2; caption: qsTr("Uin2"); model: model_uin }
                            InputType { id: comboBox_6; caption: qsTr("Uin6"); model: model_uin }
                            InputType { id: comboBox_3; caption: qsTr("Uin3"); model: model_uin }
                            InputType { id: comboBox_7; caption: qsTr("Uin7"); model: model_uin_2 }
                            InputType { id: comboBox_4; caption: qsTr("Uin4"); model: model_uin }
                            InputType { id: comboBox_8; caption: qsTr("Uin8"); model: model_uin_2 }
                        }
                    }

                    GroupBox {
                        Layout.fillWidth: true
                        title: qsTr("Дискретные выходы Out1 - Out5")
                        background: Rectangle { y: parent.topPadding - parent.bottomPadding; width: parent.width; height: 1; color: "#929292" }

                        ColumnLayout {
                            RowLayout {
                                spacing: 20
                                Label {
                                    Layout.preferredWidth: 100
                                    Layout.preferredHeight: 32
                                    Layout.alignment: Qt.AlignTop
                                    verticalAlignment: Text.AlignVCenter
                                    font.bold: true
                                    text: qsTr("Выход")
                                }
                                Label {
                                    // The column of switches is 100 wide; its heading may be wider.
                                    Layout.preferredWidth: Math.max(100, implicitWidth)
                                    Layout.preferredHeight: 32
                                    verticalAlignment: Text.AlignVCenter
                                    font.bold: true
                                    text: qsTr("Состояние по умолчанию*")
                                }
                            }
                            OutputRow { caption: "Out1"; Switch { id: default1; Layout.preferredWidth: 100 } }
                            OutputRow { caption: "Out2"; Switch { id: default2; Layout.preferredWidth: 100 } }
                            OutputRow { caption: "Out3"; Switch { id: default3; Layout.preferredWidth: 100 } }
                            OutputRow { caption: "Out4"; Switch { id: default4; Layout.preferredWidth: 100 } }
                            OutputRow { caption: "Out5"; Switch { id: default5; Layout.preferredWidth: 100 } }
                        }
                    }

                    Label {
                        Layout.fillWidth: true
                        Layout.margins: 20
                        font.pointSize: 10
                        wrapMode: Text.WordWrap
                        text: "*Состояние по умолчанию определяет состояние выхода при отсутствии опроса контроллера внешним мастером по каналу связи"
                    }
                }
            }
        }

        RowLayout {
            Layout.preferredHeight: 32
            Layout.bottomMargin: 10
            spacing: 10
            Item { Layout.fillWidth: true }
            Button { id: saveButton; text: "Сохранить в файл" }
            Button { id: loadButton; text: "Прочитать из файла"; Layout.rightMargin: 36 }
        }
    }
}
