import QtQuick
import Brantel
import Orvix

Item {
    required property CloudGroup group
}
