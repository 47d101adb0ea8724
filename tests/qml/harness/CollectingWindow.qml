import QtQuick
import QtQuick.Controls

// A main window whose page's end runs script that fills the heap: a garbage collection then
// falls inside the window's deletion, as it may in any page's end.
ApplicationWindow {
    property QtObject record: null

    width: 200
    height: 200

    Item {
        Component.onDestruction: {
            gc()
            if (record)
                record.ends += 1
        }
    }
}
