import QtQuick
import QtQuick.Controls

// A modal sheet at the top of the page it is declared in, two thirds of the window wide.
Popup {
    x: Math.round((parent.width - width) / 2)
    y: 0
    width: window.width * 2 / 3
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
}
