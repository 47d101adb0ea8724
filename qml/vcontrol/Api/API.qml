pragma Singleton
import QtQuick

// Script interface of the DUI pages.
QtObject {
}
