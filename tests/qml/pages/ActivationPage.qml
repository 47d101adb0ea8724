import QtQuick
import QtQuick.Controls

// A page that records how it is activated.
Page {
    property var activations: []
    property int marker: 0
    property string currentUrl: ""

    signal leaving()

    function onActivated(forward) {
        activations = activations.concat([forward])
    }
}
