import QtQuick
import QtQuick.Controls
import QtQuick.Window

// The window menu of the title bar. Off Windows there is no system menu to hand the
// click to, so a plain menu with the same moves stands in.
Menu {
    id: menu

    property var target

    function openAt(item, x, y) {
        menu.parent = item
        menu.popup(item, x, y)
    }

    MenuItem {
        text: qsTr("Восстановить")
        enabled: menu.target && menu.target.visibility === Window.Maximized
        onTriggered: menu.target.maximizid()
    }
    MenuItem {
        text: qsTr("Свернуть")
        onTriggered: menu.target.showMinimized()
    }
    MenuItem {
        text: qsTr("Развернуть")
        enabled: menu.target && menu.target.visibility !== Window.Maximized
        onTriggered: menu.target.maximizid()
    }
    MenuSeparator { }
    MenuItem {
        text: qsTr("Закрыть")
        onTriggered: menu.target.close()
    }
}
