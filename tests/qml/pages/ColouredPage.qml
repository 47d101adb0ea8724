import QtQuick
import QtQuick.Controls

// A page with a background of its own colour.
Page {
    property string currentUrl: ""

    background: Rectangle {
        color: "#336699"
    }
}
