.pragma library

// The schedule footers that hold each data source's polling off. Screens come and go in
// any order (a schedule linked from a schedule, a screen built again), so only the last
// footer of a source lets it poll again.
var holders = []

function hold(source) {
    holders.push(source)
    source.suspend()
}

function release(source) {
    const index = holders.indexOf(source)
    if (index !== -1)
        holders.splice(index, 1)
    if (holders.indexOf(source) === -1)
        source.resume()
}
