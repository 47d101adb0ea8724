import QtQuick
import Qt5Compat.GraphicalEffects

// Draws `source` through the alpha of `maskSource`; `invert` keeps what the mask leaves clear.
// One place for the masking effect, so a later Qt swaps it here alone.
OpacityMask {
    cached: false
}
