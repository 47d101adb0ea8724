import QtQuick
import QtQuick.Controls

// Stand-in for the shared combo box until it lands.
ComboBox {
    popup.y: height - 1
}
