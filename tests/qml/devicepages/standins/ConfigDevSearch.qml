import QtQuick
import QtQuick.Controls

// Stand-in for the device search page until it lands.
Page {
    property string currentUrl: "qrc:/ConfigDevSearch.qml"
    title: "Поиск"
}
