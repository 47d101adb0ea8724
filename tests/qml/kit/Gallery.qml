import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/vcontrol/Components"

// Every kit component in its states, one sheet per `page`: 0 buttons and toggles,
// 1 header, fields, plates and lists, 2 the icon pack tinted, 3 the combo box popup open.
Rectangle {
    id: gallery

    property int page: 0
    property alias combo: comboBox
    property alias languageCombo: languageBox
    readonly property var icons: [
        "alarm", "alert", "arrow-b", "arrow-l", "arrow-r", "arrow-t", "bell", "bin", "burger",
        "check", "close", "cone", "crown", "devices_desktop", "devices_mobile", "devices_tablet",
        "docs", "edit", "error", "flash", "folder", "folder-add", "folder-move", "gear", "help",
        "lock", "mail", "new-tab", "phone", "photo", "plus", "refresh", "return", "rotate",
        "search", "seen-not", "seen", "select", "shield", "show-lines", "show-plates", "sign-in",
        "sign-out", "sort-down", "sort-up", "user", "warning", "wifi", "wrench"
    ]
    readonly property var tints: ["white", "#0066FF", "#FF4256", "#FFBD00", "#B500FF", "#929292"]

    function iconUrl(name) {
        return "qrc:/vcontrol/resources/SVG/icon__" + name + "_shape.svg"
    }

    width: 1024
    height: 768
    color: "#1E1E1E"

    component Caption: Label {
        color: "#929292"
        font.pointSize: 9
    }

    // Buttons and toggles.
    GridLayout {
        id: controlsSheet
        visible: gallery.page === 0 || gallery.page === 3
        anchors.fill: parent
        anchors.margins: 16
        columns: 4
        columnSpacing: 16
        rowSpacing: 8

        Caption { text: "VButton"; Layout.columnSpan: 4 }
        VButton { text: "Обычная" }
        VButton { text: "Справа"; icon.source: gallery.iconUrl("close") }
        VButton { text: "Слева"; icon.source: gallery.iconUrl("arrow-l"); iconAlign: Qt.AlignLeft }
        VButton { text: "Сверху"; icon.source: gallery.iconUrl("gear"); iconAlign: Qt.AlignTop }
        VButton { text: "Выключатель"; checkable: true }
        VButton { text: "Включён"; checkable: true; checked: true }
        VButton { text: "Недоступна"; enabled: false; icon.source: gallery.iconUrl("close") }
        VButton { text: "Снизу"; icon.source: gallery.iconUrl("gear"); iconAlign: Qt.AlignBottom }

        Caption { text: "VButtonBig / Blue / Red / White"; Layout.columnSpan: 4 }
        VButtonBig { text: "Большая"; icon.source: gallery.iconUrl("plus") }
        VButtonBig { icon.source: gallery.iconUrl("arrow-l"); iconAlign: Qt.AlignCenter }
        VButtonBlue { text: "Подтвердить"; Layout.fillWidth: true; Layout.preferredHeight: 56 }
        VButtonBlue { text: "Недоступна"; enabled: false; Layout.fillWidth: true; Layout.minimumWidth: implicitWidth; Layout.preferredHeight: 56 }
        VButtonRed { text: "Удалить"; Layout.fillWidth: true; Layout.preferredHeight: 56 }
        VButtonRed { text: "Недоступна"; enabled: false; Layout.fillWidth: true; Layout.minimumWidth: implicitWidth; Layout.preferredHeight: 56 }
        VButtonWhite { text: "Готово"; Layout.fillWidth: true; Layout.preferredHeight: 56 }
        VButtonWhite { text: "Недоступна"; enabled: false; Layout.fillWidth: true; Layout.minimumWidth: implicitWidth; Layout.preferredHeight: 56 }
        RowLayout {
            Layout.columnSpan: 4
            spacing: 16
            VButtonRed { padding: 0; Layout.preferredWidth: 56; Layout.preferredHeight: 56; icon.source: gallery.iconUrl("close"); iconAlign: Qt.AlignCenter }
            VButtonWhite { padding: 0; Layout.preferredWidth: 56; Layout.preferredHeight: 56; icon.source: gallery.iconUrl("edit"); iconAlign: Qt.AlignCenter }
            VButtonWhite {
                id: focusedButton
                objectName: "focusedButton"
                text: "В фокусе"
                Layout.preferredHeight: 56
                Layout.preferredWidth: 200
                padding: 0
                centred: false
                contentText.Layout.alignment: Qt.AlignLeft
                contentText.leftPadding: 24
            }
            VButton { objectName: "focusedGrey"; text: "Фокус"; checkable: true }
            Caption { text: "VButtonDots" }
            VButtonDots { position: 0 }
            VButtonDots { position: 0.15 }
            VButtonDots { position: -1 }
        }

        Caption { text: "VCheckBox / VSwitch"; Layout.columnSpan: 4 }
        VCheckBox { text: "Не отмечен"; Layout.preferredWidth: 200 }
        VCheckBox { text: "Отмечен"; checked: true; Layout.preferredWidth: 200 }
        VCheckBox { text: "Недоступен"; checked: true; enabled: false; Layout.preferredWidth: 200 }
        VCheckBox { Layout.preferredWidth: 20 }
        VSwitch { text: "Насос"; Layout.fillWidth: true }
        VSwitch { text: "Горелка"; checked: true; Layout.fillWidth: true }
        VSwitch { text: "Недоступен"; checked: true; enabled: false; Layout.fillWidth: true }
        VSwitch { text: "Выкл., недоступен"; enabled: false; Layout.fillWidth: true }

        Caption { text: "VComboBox / VComboBoxLanguage / VField"; Layout.columnSpan: 4 }
        VComboBox {
            id: comboBox
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            caption: "Режим работы котла"
            textRole: "name"
            model: ListModel {
                ListElement { name: "Зима" }
                ListElement { name: "Лето" }
                ListElement { name: "Автоматический режим с погодной компенсацией по датчику наружного воздуха" }
                ListElement { name: "Отпуск" }
                ListElement { name: "Выключен" }
            }
            currentIndex: 2
            backgroundEffect.sourceItem: controlsSheet
        }
        VComboBoxLanguage {
            id: languageBox
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            backgroundEffect.sourceItem: controlsSheet
        }
        VField { Layout.fillWidth: true; placeholderText: "Пароль"; icon.source: gallery.iconUrl("lock") }
        VField { Layout.fillWidth: true; text: "21.5" }

        Item { Layout.fillHeight: true; Layout.columnSpan: 4 }
    }

    // Header, plates, user and menu buttons, lists, slider, busy ring.
    ColumnLayout {
        visible: gallery.page === 1
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        VHeader {
            Layout.fillWidth: true
            title.text: "Котельная, второй этаж"
            subTitle.text: "Главный экран"
            rightButton.icon.source: gallery.iconUrl("plus")
        }

        RowLayout {
            spacing: 16
            VButtonPlate { text: "Отопление"; hint: "3 контура"; icon.source: gallery.iconUrl("flash"); Layout.preferredWidth: 120; Layout.preferredHeight: 110 }
            VButtonPlate {
                // A caption too long for the plate is clipped, by design.
                property bool mayElide: true
                text: "Очень длинное название плитки"
                icon.source: gallery.iconUrl("gear")
                Layout.preferredWidth: 120
                Layout.preferredHeight: 110
            }
            VButtonUser { Layout.preferredWidth: 106; Layout.preferredHeight: 90 }
            VButtonUser { objectName: "wideUser"; Layout.preferredWidth: 240; Layout.preferredHeight: 190 }
            ColumnLayout {
                VButtonMenu { text: "Устройства"; icon.source: gallery.iconUrl("devices_desktop"); checked: true; Layout.preferredWidth: 200 }
                VButtonMenu { text: "Журнал"; icon.source: gallery.iconUrl("docs"); Layout.preferredWidth: 200 }
            }
            ColumnLayout {
                VButtonMenu { icon.source: gallery.iconUrl("devices_desktop"); checked: true; Layout.preferredWidth: 96 }
                VButtonMenu { icon.source: gallery.iconUrl("docs"); Layout.preferredWidth: 96 }
            }
        }

        RowLayout {
            spacing: 16
            ColumnLayout {
                Layout.preferredWidth: 460
                spacing: 4
                ListView {
                    objectName: "navigationList"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 3 * 64 + 104
                    spacing: 4
                    interactive: false
                    model: ListModel {
                        ListElement { selected: false; type: "group"; uid: "g1"; name: "Загородный дом"; tall: false; level: -1 }
                        ListElement { selected: false; type: "device"; uid: "d1"; name: "Котёл, подвал"; tall: false; level: 0 }
                        ListElement { selected: false; type: "member"; uid: "m1"; name: "Анна Сергеевна"; tall: false; level: 2 }
                        ListElement { selected: false; type: "device"; uid: "d2"; name: "Тепловой насос, улица"; tall: true; level: 1 }
                    }
                    delegate: VNavigationDelegate {
                        required property bool tall
                        required property int level
                        width: ListView.view.width
                        height: tall ? 100 : 60
                        // The line arrangement has no room under the icon.
                        typeIconInfo.text: tall ? "12" : ""
                        Component.onCompleted: statusIcon.level = level
                    }
                }
                VNavigationDelegate {
                    objectName: "checkableRow"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    selected: false; type: "device"; uid: "d3"; name: "Отмеченная строка"
                    checkable: true
                    checked: true
                }
            }
            VDeviceSettingGroup {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: "Настройки контура"
                VDeviceSettingSection {
                    text: "Температура"
                    icon.source: gallery.iconUrl("gear")
                    VSlider { Layout.fillWidth: true; from: 0; to: 80; value: 45; hint.text: "45 °C" }
                }
                VDeviceSettingSection {
                    text: "Раздел с очень длинным названием, которое не помещается"
                    VSwitch { text: "Летний режим"; Layout.fillWidth: true }
                }
            }
        }

        RowLayout {
            spacing: 24
            VBusyIndicator { Layout.preferredWidth: 120; Layout.preferredHeight: 120 }
            VBusyIndicator { Layout.preferredWidth: 160; Layout.preferredHeight: 80 }
            Caption { text: "VHeaderLine" }
            VHeaderLine { Layout.preferredWidth: 300 }
        }
        Item { Layout.fillHeight: true }
    }

    // The icon pack, tinted.
    Flow {
        visible: gallery.page === 2
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Repeater {
            model: gallery.icons
            Column {
                required property string modelData
                required property int index
                width: 112
                spacing: 4
                VColorizedIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    source: gallery.iconUrl(modelData)
                    color: gallery.tints[index % gallery.tints.length]
                }
                Caption {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: modelData
                }
            }
        }
        Repeater {
            model: ["flags/4x3/ru.svg", "flags/4x3/gb.svg", "flags/1x1/ru.svg", "flags/1x1/gb.svg",
                    "logo_user.svg", "frame__desktop.svg", "frame__phone.svg", "frame__button.svg",
                    "addNewDevice.svg", "filter.svg", "pin.svg", "refresh.svg"]
            Image {
                required property string modelData
                width: 64
                height: 64
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(128, 128)
                source: "qrc:/vcontrol/resources/SVG/" + modelData
            }
        }
        Repeater {
            model: ["background.png", "intro__circle_lg.png", "logo.png"]
            Image {
                required property string modelData
                width: 64
                height: 64
                fillMode: Image.PreserveAspectFit
                source: "qrc:/vcontrol/resources/PNG/" + modelData
            }
        }
    }
}
