import QtQuick

// A screen that takes overlays.
Item {
    property bool overlayEnabled: false
}
