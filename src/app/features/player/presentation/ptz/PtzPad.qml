pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import App

// The direction pad: Up; Left, Stop, Right; Down. In CONT mode a direction moves while it is held;
// in STEP mode a tap moves one step. It shrinks to fit when the space is short.
Item {
    id: root

    required property PtzPanelState panelState

    readonly property int buttonWidth: root.panelState.padButtonWidth
    readonly property int buttonHeight: root.panelState.padButtonHeight
    readonly property int gap: root.panelState.padGap
    readonly property real naturalWidth: 3 * root.buttonWidth + 2 * root.gap
    readonly property real naturalHeight: 3 * root.buttonHeight + 2 * root.gap
    readonly property real fit: Math.min(1, root.width / root.naturalWidth, root.height / root.naturalHeight)

    implicitWidth: root.naturalWidth
    implicitHeight: root.naturalHeight
    enabled: root.panelState.padEnabled

    Grid {
        anchors.centerIn: parent
        columns: 3
        spacing: root.gap
        scale: root.fit > 0 ? root.fit : 1

        // Row by row; the corners are empty cells.
        Repeater {
            model: ["", "MOVE_UP", "", "MOVE_LEFT", "STOP", "MOVE_RIGHT", "", "MOVE_DOWN", ""]

            delegate: Button {
                id: cell

                required property string modelData
                readonly property bool isStop: cell.modelData === "STOP"
                readonly property bool isDirection: cell.modelData.length > 0 && !cell.isStop

                objectName: cell.modelData.length > 0 ? "ptzPad_" + cell.modelData : ""
                width: root.buttonWidth
                height: root.buttonHeight
                opacity: cell.modelData.length > 0 ? 1 : 0
                enabled: cell.modelData.length > 0
                highlighted: cell.isStop
                font.pixelSize: Units.fontTitle
                text: {
                    switch (cell.modelData) {
                    case "MOVE_UP":
                        return "▲";
                    case "MOVE_LEFT":
                        return "◀";
                    case "MOVE_RIGHT":
                        return "▶";
                    case "MOVE_DOWN":
                        return "▼";
                    case "STOP":
                        return "■";
                    }
                    return "";
                }
                onPressed: {
                    if (cell.isDirection && !root.panelState.stepMode)
                        root.panelState.startHoldMove(cell.modelData);
                }
                onReleased: {
                    if (cell.isDirection && !root.panelState.stepMode)
                        root.panelState.endHoldMove();
                }
                onCanceled: {
                    if (cell.isDirection && !root.panelState.stepMode)
                        root.panelState.endHoldMove();
                }
                onClicked: {
                    if (cell.isStop)
                        root.panelState.stopAction();
                    else if (cell.isDirection)
                        root.panelState.dpadTap(cell.modelData);
                }
            }
        }
    }
}
