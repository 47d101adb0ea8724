import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Page {
    property alias radioButtonConfig: radioButtonConfig
    property alias radioButtonLoadPrj: radioButtonLoadPrj
    property alias configFile: configFile
    property alias configFileButton: configFileButton
    property alias selectedFile: selectedFile
    property alias selectedFileButton: selectedFileButton
    property alias httpFile: httpFile
    property alias resetEEPROM: resetEEPROM
    property alias resourceFile: resourceFile
    property alias labelHWType: labelHWType.text
    property alias labelCode: labelCode.text
    property alias labelVersion: labelVersion.text
    property alias codeRowVisible: codeTitle.visible
    property alias programmingMode: programmingModeNote.mode
    property int loadBinMode: 0

    title: qsTr("Загрузка проекта.")

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: 20
        anchors.bottomMargin: 0
        contentWidth: availableWidth
        contentHeight: column.implicitHeight
        // The scroll bar has a strip of its own beside the content, and shows while there is more to see.
        rightPadding: ScrollBar.vertical.width + 4
        ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

        Column {
            id: column
            width: scroll.availableWidth
            spacing: 10

            ProgrammingModeNote {
                id: programmingModeNote
                objectName: "programmingModeNote"
                width: parent.width
            }
            RadioButton {
                id: radioButtonConfig
                objectName: "radioButtonConfig"
                text: qsTr("Конфигурирование контроллера")
            }
            Row {
                width: parent.width
                spacing: 6
                TextField {
                    id: configFile
                    objectName: "configFile"
                    width: parent.width - configFileButton.width - parent.spacing
                    enabled: radioButtonConfig.checked
                    placeholderText: "выберите файл конфигурации"
                }
                Button {
                    id: configFileButton
                    enabled: radioButtonConfig.checked
                    text: "..."
                }
            }
            RadioButton {
                id: radioButtonLoadPrj
                objectName: "radioButtonLoadPrj"
                text: qsTr("Загрузка  проекта")
            }
            Row {
                width: parent.width
                spacing: 6
                visible: loadBinMode === 0
                TextField {
                    id: selectedFile
                    objectName: "selectedFile"
                    width: parent.width - selectedFileButton.width - parent.spacing
                    enabled: radioButtonLoadPrj.checked && !resourceFile.checked
                    placeholderText: "выберите файл для загрузки проекта"
                }
                Button {
                    id: selectedFileButton
                    enabled: selectedFile.enabled
                    text: "..."
                }
            }
            TextField {
                id: httpFile
                objectName: "httpFile"
                width: parent.width
                visible: loadBinMode === 1
                enabled: radioButtonLoadPrj.checked && !resourceFile.checked
                placeholderText: "укажите имя файла для загрузки проекта по сети"
            }
            CheckBox {
                id: resetEEPROM
                objectName: "resetEEPROM"
                enabled: radioButtonLoadPrj.checked
                text: qsTr("сбросить значения переменных к начальным настройкам")
            }
            CheckBox {
                id: resourceFile
                objectName: "resourceFile"
                text: qsTr("загрузить стандартный проект")
            }
            GroupBox {
                width: parent.width
                title: qsTr("Параметры проекта")
                GridLayout {
                    columns: 2
                    columnSpacing: 10
                    Label { text: qsTr("Тип контроллера:") }
                    Label { id: labelHWType; objectName: "labelHWType" }
                    Label { id: codeTitle; text: qsTr("Код проекта:") }
                    Label { id: labelCode; objectName: "labelCode"; visible: codeTitle.visible }
                    Label { text: qsTr("Версия проекта:") }
                    Label { id: labelVersion; objectName: "labelVersion" }
                }
            }
        }
    }
}
