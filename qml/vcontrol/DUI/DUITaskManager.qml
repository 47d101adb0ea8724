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

    function append(task) {
        const tag = manager.tagOf(task)
        if (tag === "")
            return false
        manager.tasks[tag] = task
        manager.tasksChanged()
        return true
    }

    // Whatever is stored under the tag goes, even a later screen's task of the same tag.
    function remove(task) {
        const tag = manager.tagOf(task)
        if (tag === "")
            return false
        delete manager.tasks[tag]
        manager.tasksChanged()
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
