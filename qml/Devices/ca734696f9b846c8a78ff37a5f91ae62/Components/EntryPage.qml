import QtQuick
import QtQuick.Controls

// A page that the project loader opens on a found controller is handed the loader's
// whole parameter map; the pages of this set use only the connection and the device's
// parameters.
Page {
    // The found device's connection.
    property var connection
    // The opener's device parameters: a network controller logs in with their uid.
    property var parameters
    // The rest of what the opener hands every device page; unused here.
    property var settings
    property var binfile
    property var resetEEPROM
    property var needPairing
    property var lock
    property var configFilePath
}
