import QtQuick

// A plate rounded on its left corners only: a wider rounded rectangle, clipped at the
// right. The opacity sits on the container, so the plate fades as one piece.
Item {
    id: root

    property alias color: plate.color
    property real radius: 0
    property alias antialiasing: plate.antialiasing

    clip: true

    Rectangle {
        id: plate
        width: root.width + root.radius
        height: root.height
        radius: root.radius
    }
}
