pragma Singleton
import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/savereport.js" as SaveReport
import "qrc:/vcontrol/DUI/schedulerhold.js" as PollingHold

// What the scripts of a description reach: timers, named critical sections, two-step
// asynchronous runs under the screen's lock, error pages and device reads and writes.
QtObject {
    id: api

    readonly property QtObject dui: QtObject {
        id: dui

        function createTimer(page, interval, repeat, running) {
            const text = "import QtQuick; Timer{ interval: " + Number(interval === undefined ? 1000 : interval)
                       + "; repeat: " + (repeat === undefined ? true : !!repeat)
                       + "; running: " + (running === undefined ? true : !!running) + ";}"
            return Qt.createQmlObject(text, page, "API.dui.createTimer")
        }
    }

    readonly property QtObject protect: QtObject {
        id: protect

        // Entry time of each active section by its uid; no prototype, so any uid is a plain key.
        property var data: Object.create(null)

        function reporter(onException) {
            return typeof onException === "function" ? onException : function(error) { throw error }
        }

        function reset() {
            protect.data = Object.create(null)
        }

        function beginCriticalSection(uid, onException) {
            const report = protect.reporter(onException)
            if (!uid) {
                report(new Error("Critical section uid is empty"))
                return false
            }
            if (Object.prototype.hasOwnProperty.call(protect.data, uid)) {
                report(new Error("Critical section \"" + uid + "\" already activated"))
                return false
            }
            protect.data[uid] = new Date()
            protect.dataChanged()
            return true
        }

        function endCriticalSection(uid, onException) {
            const report = protect.reporter(onException)
            if (!uid) {
                report(new Error("Critical section uid is empty"))
                return false
            }
            if (Object.prototype.hasOwnProperty.call(protect.data, uid)) {
                delete protect.data[uid]
                protect.dataChanged()
                return true
            }
            report(new Error("Critical section \"" + uid + "\" doesn't exist"))
            return false
        }

        function runAsync2Step(section, page, interval, timeout, message, onStep1, onStep2, onCompleted, onError,
                               onStepTimeout) {
            return protect.run(section, page, interval, timeout, message, {
                step1: onStep1, step2: onStep2, completed: onCompleted, error: onError, stepTimeout: onStepTimeout
            })
        }

        // The runner behind runAsync2Step; the device operations add a clean-up of their own.
        function run(section, page, interval, timeout, message, calls) {
            if (interval === undefined)
                interval = -1
            const repeatable = interval > -1
            const silent = interval !== -1
            const call = function(fn) {
                if (typeof fn === "function")
                    return fn.apply(null, Array.prototype.slice.call(arguments, 1))
                return undefined
            }
            const fail = function(error) {
                if (typeof calls.error === "function")
                    calls.error(error)
                else
                    console.error("API: " + section + ": " + error)
            }
            // On the way to the clean-up: a report that fails in its turn (the description's
            // onError throws, or is stopped) must not leave the section, the lock or the
            // exchange held.
            const report = function(error) {
                try {
                    fail(error)
                } catch (e) {
                    console.error("API: " + section + ": " + e)
                }
            }
            // One cycle per begin: its time-out timer, and whether it has ended or timed out.
            let cycle = null

            function cleanup(state) {
                if (state.cleaned)
                    return
                state.cleaned = true
                if (state.timeouter) {
                    state.timeouter.stop()
                    state.timeouter.destroy()
                    state.timeouter = null
                }
                if (!silent) {
                    try {
                        page.lock.hide()
                    } catch (e) {
                        report(e)
                    }
                }
                protect.endCriticalSection(section, report)
                try {
                    call(calls.cleanup)
                } catch (e) {
                    report(e)
                }
            }

            // A repeatable run goes on from a new single-shot timer after each successful end;
            // a failure or a time-out ends it. The timer dies with its page.
            function repeatLater() {
                try {
                    const timer = dui.createTimer(page, interval, false)
                    timer.triggered.connect(function() {
                        timer.destroy()
                        begin()
                    })
                } catch (e) {
                    // The page has closed meanwhile.
                    console.warn("API: " + section + " not repeated: " + e)
                }
            }

            function onEnd(ok) {
                const state = cycle
                if (state === null || state.timeouted || state.cleaned)
                    return
                let succeeded = false
                try {
                    if (state.timeouter && state.timeouter.running)
                        state.timeouter.stop()
                    call(calls.step2, ok, onEnd)
                    if (!ok)
                        throw new Error("Async onEnd result == " + ok)
                    if (!silent)
                        page.lock.hide()
                    call(calls.completed)
                    succeeded = true
                } catch (e) {
                    report(e)
                }
                cleanup(state)
                if (succeeded && repeatable)
                    repeatLater()
            }

            function onTimeout(state) {
                if (state.cleaned)
                    return
                state.timeouted = true
                try {
                    call(calls.stepTimeout)
                } catch (e) {
                    report(e)
                }
                cleanup(state)
            }

            function begin() {
                if (!protect.beginCriticalSection(section, fail))
                    return false
                const state = { timeouter: null, timeouted: false, cleaned: false }
                cycle = state
                try {
                    if (!silent)
                        page.lock.show(message)
                    if (timeout) {
                        state.timeouter = dui.createTimer(page, timeout, false)
                        state.timeouter.triggered.connect(function() { onTimeout(state) })
                    }
                    return call(calls.step1, onEnd)
                } catch (e) {
                    report(e)
                    cleanup(state)
                    return false
                }
            }

            return begin()
        }
    }

    readonly property QtObject quorvel: QtObject {
        id: quorvel

        readonly property QtObject ui: QtObject {
            id: ui

            // The main library's stack is set after start; error() moves this on, so that a
            // binding made before that looks again.
            property int revision: 0
            readonly property bool isError: {
                ui.revision
                return ui.errorOnTop()
            }

            function errorOnTop() {
                const nav = JSL.ui.nav
                const top = nav ? nav.currentItem : null
                return top !== null && top !== undefined && String(top).indexOf("ErrorMsg_QMLTYPE_") === 0
            }

            function error(msgDetail, singleInstance, replace) {
                ui.revision++
                if ((singleInstance === undefined || singleInstance) && ui.errorOnTop())
                    return
                if (!JSL.ui.nav || typeof JSL.ui.nav.push !== "function") {
                    console.error("API: no page stack for the error " + msgDetail)
                    return
                }
                JSL.ui.error({
                    title: qsTr("Внимание"),
                    msgTitle: qsTr("Ошибка"),
                    msgDetail: msgDetail,
                    previos: qsTr("<<< Назад"),
                    replace: replace === undefined ? false : replace
                })
                ui.revision++
            }
        }

        readonly property QtObject device: QtObject {
            id: device

            function namesOf(groupNamesArray) {
                return groupNamesArray === undefined || groupNamesArray === null || groupNamesArray.length === 0
                        ? null : groupNamesArray
            }

            // One run's exchange of DATA, in its turn among the others (JSL.exchange): it hears
            // its own end only. Polling is held off while it runs; the periodic reads that ran
            // before run again after it, as a schedule screen holds them.
            function listener() {
                return {
                    entry: null,
                    held: false,
                    attach: function(onEnd, start) {
                        this.detach()
                        const self = this
                        this.entry = JSL.exchange(DATA, "modbus", onEnd, function() {
                            PollingHold.hold(DATA)
                            self.held = true
                            return start()
                        })
                    },
                    // Out of turn, when the run ends by a time-out or an error before its end.
                    detach: function() {
                        if (this.entry !== null) {
                            JSL.dropExchange(this.entry)
                            this.entry = null
                        }
                    },
                    release: function() {
                        this.detach()
                        if (this.held) {
                            this.held = false
                            PollingHold.release(DATA)
                        }
                    }
                }
            }

            function asyncRead(page, groupNamesArray, interval, timeout) {
                const names = device.namesOf(groupNamesArray)
                const text = "DATA.syncFrom(\"modbus\", " + JSON.stringify(names) + ")"
                const end = device.listener()
                const failed = function() {
                    ui.error(qsTr("Не удалось прочитать настройки из устройства"))
                }
                return protect.run("API.quorvel.device.asyncRead", page, interval, timeout,
                                   qsTr("Подождите, идет загрузка переменных из устройства"), {
                    step1: function(onEnd) {
                        // Held (suspended), the read ends once its replies are in instead of polling on.
                        end.attach(onEnd, function() {
                            const result = DATA.syncFrom("modbus", names)
                            console.debug("async begin " + text + " == " + result)
                        })
                        return true
                    },
                    step2: function(ok) {
                        end.detach()
                        console.debug("async end " + text + " == " + ok)
                    },
                    error: function(error) {
                        console.error(error)
                        failed()
                    },
                    stepTimeout: function() {
                        console.warn("async timeout " + timeout + " " + text)
                        failed()
                    },
                    // After an error or a time-out too, or later polling would run once only.
                    cleanup: function() {
                        end.release()
                    }
                })
            }

            function asyncWrite(page, groupNamesArray, interval, timeout) {
                const names = device.namesOf(groupNamesArray)
                const text = "DATA.syncTo(\"modbus\", " + JSON.stringify(names) + ")"
                const end = device.listener()
                // What the device took of a write the link stopped at a failed request.
                let told = null
                const failed = function(why) {
                    ui.error(qsTr("Не удалось записать настройки в контроллер") + (why ? "\n" + why : "")
                             + (told !== null ? "\n" + SaveReport.sentences(told, null, true) : ""))
                }
                return protect.run("API.quorvel.device.asyncWrite", page, interval, timeout,
                                   qsTr("Подождите, идет запись переменных в устройство"), {
                    step1: function(onEnd) {
                        // A value the script gave that its variable could not hold: sent, the
                        // variable would carry its old value. Nothing goes out.
                        const refused = DATA.refusal(names)
                        if (refused !== "") {
                            const error = new Error(refused)
                            error.refused = true
                            throw error
                        }
                        // The hold stops the polling too; a write of polled variables ends only while suspended.
                        end.attach(onEnd, function() {
                            const result = DATA.syncTo("modbus", names)
                            console.debug("async begin " + text + " == " + result)
                        })
                        return true
                    },
                    step2: function(ok) {
                        end.detach()
                        told = ok ? null : SaveReport.outcome(DATA)
                        DATA.syncStop("modbus")
                        console.debug("async end " + text + " == " + ok)
                    },
                    error: function(error) {
                        console.error(error)
                        failed(error && error.refused === true ? error.message : "")
                    },
                    stepTimeout: function() {
                        console.warn("async timeout " + timeout + " " + text)
                        failed()
                    },
                    cleanup: function() {
                        end.release()
                    }
                })
            }
        }
    }
}
