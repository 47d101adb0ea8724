import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

Page {
    id: page

    property alias page: page
    property alias scrollView: scrollView
    property alias comboBoxG11_18: comboBoxG11_18
    property alias comboBox_11: comboBox_11
    property alias comboBox_12: comboBox_12
    property alias comboBox_13: comboBox_13
    property alias comboBox_14: comboBox_14
    property alias comboBox_15: comboBox_15
    property alias comboBox_16: comboBox_16
    property alias comboBox_17: comboBox_17
    property alias comboBox_18: comboBox_18
    property alias comboBox_21: comboBox_21
    property alias comboBox_22: comboBox_22
    property alias comboBox_23: comboBox_23
    property alias comboBox_24: comboBox_24
    property alias comboBox_25: comboBox_25
    property alias comboBox_26: comboBox_26
    property alias comboBox_27: comboBox_27
    property alias comboBox_28: comboBox_28
    property alias model_11_14_0: model_11_14_0
    property alias model_11_14_1: model_11_14_1
    property alias model_15_18_0: model_15_18_0
    property alias model_15_18_1: model_15_18_1
    property alias model_21_24: model_21_24
    property alias model_25_28: model_25_28
    property alias msgG11_18: msgG11_18
    property alias saveButton: saveButton
    property alias loadButton: loadButton

    title: qsTr("Конфигурация Selvo")

    ListModel {
        id: model_11_14_0
        ListElement { name: "Напряжение 0-10 V"; value: 1 }
        ListElement { name: "Ток"; value: 2 }
        ListElement { name: "Дискретный"; value: 7 }
        ListElement { name: "Счетчик"; value: 8 }
        ListElement { name: "Частота"; value: 9 }
    }
    ListModel {
        id: model_11_14_1
        ListElement { name: "Сопротивление"; value: 3 }
        ListElement { name: "Дискретный"; value: 4 }
        ListElement { name: "Счетчик"; value: 5 }
        ListElement { name: "Частота"; value: 6 }
    }
    ListModel {
        id: model_15_18_0
        ListElement { name: "Напряжение 0-10 V"; value: 1 }
        ListElement { name: "Ток"; value: 2 }
        ListElement { name: "Дискретный"; value: 7 }
    }
    ListModel {
        id: model_15_18_1
        ListElement { name: "Сопротивление"; value: 3 }
        ListElement { name: "Дискретный"; value: 4 }
    }
    ListModel {
        id: model_21_24
        ListElement { name: "Сопротивление"; value: 3 }
        ListElement { name: "Дискретный"; value: 4 }
        ListElement { name: "Счетчик"; value: 5 }
        ListElement { name: "Частота"; value: 6 }
    }
    ListModel {
        id: model_25_28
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
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Item {
                implicitWidth: scrollView.availableWidth - 16
                implicitHeight: content.implicitHeight

                ColumnLayout {
                    id: content
                    width: parent.width
                    spacing: 10

                    GroupBox {
                        Layout.fillWidth: true
                        title: qsTr("Группа входов Uin1.1 - Uin1.8")

                        ColumnLayout {
                            width: parent.width
                            spacing: 10

                            ComboBoxEx {
                                id: comboBoxG11_18
                                Layout.fillWidth: true
                                model: ["Напряжение / Ток / Дискретный сигнал ", "Сопротивление / Дискретный сигнал"]
                            }

                            GridLayout {
                                Layout.fillWidth: true
                                columns: 2
                                columnSpacing: 40

                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.1") }
                                ComboBoxEx { id: comboBox_11; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.5") }
                                ComboBoxEx { id: comboBox_15; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.2") }
                                ComboBox { id: comboBox_12; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.6") }
                                ComboBoxEx { id: comboBox_16; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.3") }
                                ComboBoxEx { id: comboBox_13; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.7") }
                                ComboBoxEx { id: comboBox_17; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.4") }
                                ComboBoxEx { id: comboBox_14; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin1.8") }
                                ComboBoxEx { id: comboBox_18; Layout.fillWidth: true; textRole: "name" }
                            }
                            }
                        }
                    }

                    GroupBox {
                        Layout.fillWidth: true
                        title: qsTr("Группа входов Uin2.1 - Uin2.8")

                        ColumnLayout {
                            width: parent.width
                            spacing: 10

                            Label {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 32
                                verticalAlignment: Text.AlignVCenter
                                text: "Сопротивление / Дискретный сигнал / Счетчик / Частота"
                            }

                            GridLayout {
                                Layout.fillWidth: true
                                columns: 2
                                columnSpacing: 40

                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.1") }
                                ComboBoxEx { id: comboBox_21; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.5") }
                                ComboBoxEx { id: comboBox_25; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.2") }
                                ComboBoxEx { id: comboBox_22; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.6") }
                                ComboBoxEx { id: comboBox_26; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.3") }
                                ComboBoxEx { id: comboBox_23; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.7") }
                                ComboBoxEx { id: comboBox_27; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.4") }
                                ComboBoxEx { id: comboBox_24; Layout.fillWidth: true; textRole: "name" }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.preferredWidth: 60; text: qsTr("Uin2.8") }
                                ComboBoxEx { id: comboBox_28; Layout.fillWidth: true; textRole: "name" }
                            }
                            }
                        }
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

    Dialog {
        id: msgG11_18
        anchors.centerIn: parent
        modal: true
        title: "Смена режима"
        standardButtons: Dialog.Yes | Dialog.No
        closePolicy: Popup.NoAutoClose

        Label { text: "Сменить режим группы входов 1.1 - 1.8?" }
    }
}
