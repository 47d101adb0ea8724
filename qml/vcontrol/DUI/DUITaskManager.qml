pragma Singleton
import QtQuick

// The tasks of every open screen by their tags, so that a link can run one by name.
QtObject {
    id: manager

    // No prototype: a tag such as "__proto__" or "toString" is an ordinary key here.
    property var tasks: Object.create(null)

    function tagOf(task) {
        if (task === null || task === undefined || task.tag === undefined || task.tag === null)
            return ""
        return String(task.tag)
    }

    // A new table on every change: deleting and adding keys again and again on one
    // prototype-less object breaks the engine's object layout in Qt 6.4.
    function copyWithout(tag) {
        const next = Object.create(null)
        for (const key in manager.tasks) {
            if (key !== tag)
                next[key] = manager.tasks[key]
        }
        return next
    }

    function append(task) {
        const tag = manager.tagOf(task)
        if (tag === "")
            return false
        const next = manager.copyWithout(tag)
        next[tag] = task
        manager.tasks = next
        return true
    }

    // Whatever is stored under the tag goes, even a later screen's task of the same tag.
    function remove(task) {
        const tag = manager.tagOf(task)
        if (tag === "")
            return false
        manager.tasks = manager.copyWithout(tag)
        return true
    }

    function clear() {
        manager.tasks = Object.create(null)
    }

    function run(id) {
        const task = Object.prototype.hasOwnProperty.call(manager.tasks, String(id)) ? manager.tasks[String(id)] : null
        if (!task || task.isDuiTask !== true)
            return false
        task.run()
        return true
    }
}
