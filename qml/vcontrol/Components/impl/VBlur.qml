import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvel 1.0

// The blurred, darkened copy of what lies behind a sheet. Without a source item it draws nothing.
// The software renderer runs no shader: there the blur is painted, or, where the program does
// not read Qt Quick's layers (QuickRenderer.effectsPainted), left out: only the darkening.
Item {
    id: root

    property ShaderEffectSource source: null
    readonly property int radius: 64

    visible: root.source !== null && root.source.sourceItem !== null

    Loader {
        anchors.fill: parent
        sourceComponent: !QuickRenderer.painted ? shaded : QuickRenderer.effectsPainted ? painted : null
    }

    Component {
        id: shaded

        FastBlur {
            source: root.source
            radius: root.radius
        }
    }

    Component {
        id: painted

        PaintedEffect {
            source: root.source
            blur: root.radius
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.5
    }
}
