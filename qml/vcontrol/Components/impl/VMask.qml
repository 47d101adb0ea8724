import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvel 1.0

// Draws `source` through the alpha of `maskSource`; `invert` keeps what the mask leaves clear.
// One place for the masking effect, so a later Qt swaps it here alone. The software renderer
// runs no shader: there the mask is painted, or, where the program does not read Qt Quick's
// layers (QuickRenderer.effectsPainted), the effect is drawn plainly: the source as it is, or
// the mask's shape where that says more (`plainShowsMask`, an icon's).
Item {
    id: root

    property Item source: null
    property Item maskSource: null
    property bool invert: false
    property bool plainShowsMask: false

    Loader {
        anchors.fill: parent
        sourceComponent: !QuickRenderer.painted ? shaded : QuickRenderer.effectsPainted ? painted : plain
    }

    Component {
        id: shaded

        OpacityMask {
            source: root.source
            maskSource: root.maskSource
            invert: root.invert
            cached: false
        }
    }

    Component {
        id: plain

        ShaderEffectSource {
            sourceItem: root.plainShowsMask ? root.maskSource : root.source
        }
    }

    Component {
        id: painted

        PaintedEffect {
            source: sourceLayer
            maskSource: maskLayer
            invert: root.invert

            ShaderEffectSource {
                id: sourceLayer
                sourceItem: root.source
                hideSource: true
                visible: false
            }

            ShaderEffectSource {
                id: maskLayer
                sourceItem: root.maskSource
                hideSource: true
                visible: false
            }
        }
    }
}
