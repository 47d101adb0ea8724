import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import "Components"

ApplicationWindow {
    id: window

    function activatWindow() {
        window.show()
        window.raise()
        window.requestActivate()
    }

    width: 1024
    height: 700
    minimumWidth: 800
    minimumHeight: 560
    visible: true
    title: CUSTOMIZATION.applicationName()
    Universal.theme: CUSTOMIZATION.darkTheme() ? Universal.Dark : Universal.Light

    AppSettings {
        id: settings
        property string language: "ru"
    }

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: CUSTOMIZATION.startPage()
    }
}
