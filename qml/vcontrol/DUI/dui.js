.pragma library

// What the screen, its elements and the schedule editor share.

// The rights record of an element open to every user: "any" in a description.
function fullPermissions() {
    return {
        "uid_User": { "edit": true, "view": true },
        "uid_AdvancedUser": { "edit": true, "view": true },
        "uid_Admin": { "edit": true, "view": true }
    }
}

// Whether the cloud sends this user the device's alarms; only then has its journal anything to show.
function inAlarmList(cloud, device) {
    if (!cloud || !cloud.alarmNotifyDevices || !device)
        return false
    const uid = String(device.uid).toLowerCase()
    const list = cloud.alarmNotifyDevices
    for (let i = 0; i < list.length; ++i) {
        if (list[i] && typeof list[i].mac === "string" && list[i].mac.toLowerCase() === uid)
            return true
    }
    return false
}

// Sets `item[name]` to `value` on the next turn. The item is held here, not named by its id:
// once its screen has closed the id is null, while the item may still wait for deletion;
// a deleted item takes the value silently.
function setLater(item, name, value) {
    Qt.callLater(function() { item[name] = value })
}
