import "qrc:/Components"

// The settings store the pages use, for tests to prepare and read.
AppSettings { }
