import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The choice of the network the controller joins; press and hold on a favourite for its menu.
AerixSheet {
    id: networks

    property alias model: ssidList.model

    signal networkClicked(string ssid)
    signal otherNetworkClicked()
    signal removeFavouriteClicked(string ssid)
    signal newPasswordClicked(string ssid)

    height: Math.min(parent.height, 460)

    FontLoader {
        id: iconFont
        source: "qrc:/resources/WebSymbols-Regular.otf"
    }

    contentItem: ColumnLayout {
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: "Выбор сети"
            font.bold: true
            font.pointSize: 14
            horizontalAlignment: Text.AlignHCenter
        }
        ListView {
            id: ssidList
            objectName: "ssidList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            delegate: AerixNetworkRow {
                id: row
                favouritesOnly: onlyFav.checked
                iconFamily: iconFont.name
                onClicked: networks.networkClicked(row.model.ssid)
                onPressAndHold: {
                    if (!row.model.fav)
                        return
                    rowMenu.ssid = row.model.ssid
                    rowMenu.popup()
                }
            }
        }
        CheckBox {
            id: onlyFav
            objectName: "onlyFav"
            text: "Только избранные"
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Button {
                objectName: "otherNetwork"
                text: "Другая сеть"
                onClicked: networks.otherNetworkClicked()
            }
            Button {
                objectName: "ssidCancel"
                text: "Отмена"
                onClicked: networks.close()
            }
        }
    }

    Menu {
        id: rowMenu
        objectName: "rowMenu"
        property string ssid: ""
        MenuItem {
            objectName: "removeFav"
            text: "Удалить из избранных"
            onTriggered: networks.removeFavouriteClicked(rowMenu.ssid)
        }
        MenuItem {
            objectName: "newPassword"
            text: "Задать новый пароль"
            onTriggered: networks.newPasswordClicked(rowMenu.ssid)
        }
    }
}
