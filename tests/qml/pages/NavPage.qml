import QtQuick
import QtQuick.Controls

// A page whose every navigation member the test sets.
Page {
    property string currentUrl: ""
    property bool previosVisible: true
    property bool forwardVisible: true
    property string previosUrl: ""
    property var previosParams
    property var forwardUrl
    property var forwardParams
    property bool forwardReplace: false
    property bool forwardHome: false
    property var forwardResult
    property var previosResult
    property bool hasForward: false
    property bool hasPrevios: false
    property int applies: 0
    property var activations: []
    property var markerAtActivation: []
    property int a: 0
    property int marker: 0
    property var toolbarButtons

    function onApply() {
        applies += 1
    }
    function onActivated(forward) {
        activations = activations.concat([forward])
        markerAtActivation = markerAtActivation.concat([a])
    }
    function onForward() {
        return forwardResult
    }
    function onPrevios() {
        return previosResult
    }
}
