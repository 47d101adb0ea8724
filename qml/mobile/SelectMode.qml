import QtQuick
import QtQuick.Controls

// Stands in for the mobile set's search start page.
Page {
    property string currentUrl: "qrc:/mobile/SelectMode.qml"
    property string previosCaption: "<<< Назад"
    property bool previosVisible: true
    property bool forwardVisible: false

    title: "Выбор режима"
}
