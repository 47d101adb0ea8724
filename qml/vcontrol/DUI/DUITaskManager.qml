pragma Singleton
import QtQuick

// Runs the tasks of the DUI pages.
QtObject {
}
