import QtQuick
import QtQuick.Controls

// Opens its list right under the box, over its bottom pixel.
ComboBox {
    id: box

    Component.onCompleted: popup.y = box.height - 1
}
