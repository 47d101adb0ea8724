import QtQuick
import Orvix
import Brantel

Item {
    required property CloudGroup group
}
