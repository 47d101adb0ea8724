import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"

Page {
    id: page

    property alias languageSource: languageSource
    property alias binFileSource: binFileSource
    property alias serverPath: serverPath
    property alias proxyMode: proxyMode
    property alias ipAddress: ipAddress
    property alias port: port
    property alias labelTestKey: labelTestKey
    property alias clientKeyFile: clientKeyFile
    property alias clientKeyBrowse: clientKeyBrowse
    property alias clientKeyInstall: clientKeyInstall
    property alias clientKeyRemove: clientKeyRemove
    property alias labelSetKey: labelSetKey
    property alias lockKeyFile: lockKeyFile
    property alias lockKeyBrowse: lockKeyBrowse
    property alias lockKeyInstall: lockKeyInstall
    property alias lockKeyRemove: lockKeyRemove
    property alias checkBoxPerson: checkBoxPerson
    // A language switch refreshes plain translated properties, not array literals:
    // the boxes' entries go through these.
    property string textLocalSource: qsTr("Поиск проекта на локальном устройстве")
    property string textNetworkSource: qsTr("Загрузка проекта из сетевого ресурса")
    property string textNoProxy: qsTr("без прокси")
    property string textSystemProxy: qsTr("использовать системные настройки")
    property string textManualProxy: qsTr("ручная настройка")

    title: qsTr("Настройка программы")

    // A section heading: 48 high, and taller where a narrow window wraps it.
    component Heading: Label {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(48, implicitHeight)
        font.pointSize: 20
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    ScrollView {
        id: scrollView
        anchors.fill: parent
        anchors.margins: 20
        contentWidth: availableWidth
        // The scroll bar has a strip of its own beside the content, and shows while there is more to see.
        rightPadding: ScrollBar.vertical.width + 4
        ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

        ColumnLayout {
            width: scrollView.availableWidth
            spacing: 5

            Heading { text: qsTr("Общие настройки") }
            Rectangle { Layout.fillWidth: true; height: 1; color: palette.mid }
            Label { text: qsTr("Выбор языка:") }
            ComboBox {
                id: languageSource
                objectName: "languageSource"
                Layout.fillWidth: true
                textRole: "text"
                valueRole: "value"
                model: [{ "text": "Русский", "value": "ru" }, { "text": "English", "value": "en" }]
            }

            Heading { text: qsTr("Загрузка проекта") }
            Rectangle { Layout.fillWidth: true; height: 1; color: palette.mid }
            Label { text: qsTr("Выбор источника файла проекта:") }
            ComboBox {
                id: binFileSource
                objectName: "binFileSource"
                displayText: model[currentIndex]
                Layout.fillWidth: true
                model: [page.textLocalSource, page.textNetworkSource]
            }

            ColumnLayout {
                objectName: "networkGroup"
                Layout.fillWidth: true
                spacing: 5
                visible: binFileSource.currentIndex === 1

                Label { text: qsTr("Путь к сетевому хранилищу:") }
                TextField {
                    id: serverPath
                    objectName: "serverPath"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    placeholderText: qsTr("путь к серверу")
                }
                Label { text: qsTr("Настройка прокси для доступа в сеть:") }
                ComboBox {
                    id: proxyMode
                    objectName: "proxyMode"
                    displayText: model[currentIndex]
                    Layout.fillWidth: true
                    model: [page.textNoProxy, page.textSystemProxy, page.textManualProxy]
                }
                RowLayout {
                    id: proxyRow
                    objectName: "proxyRow"
                    Layout.fillWidth: true
                    enabled: proxyMode.currentIndex === 2
                    spacing: 5
                    Label { text: qsTr("Адрес:") }
                    IPTextField {
                        id: ipAddress
                        objectName: "ipAddress"
                        Layout.preferredWidth: 150
                        Layout.preferredHeight: 32
                    }
                    Label { text: qsTr("Порт:") }
                    NumberField {
                        id: port
                        objectName: "port"
                        Layout.preferredWidth: 70
                        Layout.preferredHeight: 32
                        entryName: qsTr("Порт прокси")
                        from: 0
                        to: 65535
                        decimals: 0
                        inputMethodHints: Qt.ImhDigitsOnly
                        // The narrow field's reason stands right of it, where the row is free.
                        reasonLine.besideX: width + 10
                        reasonLine.besideWidth: Math.max(0, proxyRow.width - x - width - 10)
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            Heading { text: qsTr("Ключи для загрузки проектов") }
            Rectangle { Layout.fillWidth: true; height: 1; color: palette.mid }
            Label {
                id: labelTestKey
                objectName: "labelTestKey"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                TextField {
                    id: clientKeyFile
                    objectName: "clientKeyFile"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    rightPadding: clientKeyBrowse.width + 4
                    placeholderText: qsTr("выберите файл для загрузки ключа")
                    Button {
                        id: clientKeyBrowse
                        objectName: "clientKeyBrowse"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.height
                        height: parent.height
                        text: "..."
                    }
                }
                Button {
                    id: clientKeyInstall
                    objectName: "clientKeyInstall"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 32
                    leftPadding: 4
                    rightPadding: 4
                    text: qsTr("Установить")
                    enabled: clientKeyFile.text.length > 0
                }
                Button {
                    id: clientKeyRemove
                    objectName: "clientKeyRemove"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 32
                    leftPadding: 4
                    rightPadding: 4
                    text: qsTr("Удалить")
                }
            }

            Heading { text: qsTr("Ключ для блокировки (персонализации) контроллера") }
            Rectangle { Layout.fillWidth: true; height: 1; color: palette.mid }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("!!!Внимание. Этот ключ предназначен для персонализации контроллера. Процедура персонализации является необратимой. Загрузка проекта в такой контроллер возможна только при наличии файла с ключем и паролем к нему!!!")
            }
            Label {
                id: labelSetKey
                objectName: "labelSetKey"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                TextField {
                    id: lockKeyFile
                    objectName: "lockKeyFile"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    rightPadding: lockKeyBrowse.width + 4
                    placeholderText: qsTr("выберите файл для загрузки ключа")
                    Button {
                        id: lockKeyBrowse
                        objectName: "lockKeyBrowse"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.height
                        height: parent.height
                        text: "..."
                    }
                }
                Button {
                    id: lockKeyInstall
                    objectName: "lockKeyInstall"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 32
                    leftPadding: 4
                    rightPadding: 4
                    text: qsTr("Установить")
                    enabled: lockKeyFile.text.length > 0
                }
                Button {
                    id: lockKeyRemove
                    objectName: "lockKeyRemove"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 32
                    leftPadding: 4
                    rightPadding: 4
                    text: qsTr("Удалить")
                }
            }

            CheckBox {
                id: checkBoxPerson
                objectName: "checkBoxPerson"
                Layout.fillWidth: true
                text: qsTr("Персонализировать контроллер при загрузке проекта")
            }
        }
    }
}
