import QtQuick
import QtQuick.Dialogs
import App

// The save dialog of DownloadService: no file-type filter, the folder its opener gives, and the
// platform's own confirmation before an existing file is replaced.
FileDialog {
    fileMode: FileDialog.SaveFile
}
