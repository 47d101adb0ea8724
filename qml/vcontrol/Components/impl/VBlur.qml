import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred, darkened copy of what lies behind a sheet. Without a source item it draws nothing.
Item {
    id: root

    property ShaderEffectSource source: null

    visible: root.source !== null && root.source.sourceItem !== null

    FastBlur {
        anchors.fill: parent
        source: root.source
        radius: 64
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.5
    }
}
