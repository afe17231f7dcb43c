import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's label, plain text unless a screen asks for another format.
M.Label {
    textFormat: Text.PlainText
}
