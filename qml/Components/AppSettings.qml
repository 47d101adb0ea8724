// The pages' persistent settings, in the store the program keys by its identity.
// Qt 6.4 has them in Qt.labs.settings; newer Qt moves them to QtCore.
import Qt.labs.settings as Labs

Labs.Settings {
}
