import QtQuick
import App

// The Motion tab's bars per hour in the theme's colours (ReviewMotionChart draws and hit-tests).
//   counts: list<int>, one per hour; selectedHour: int (-1 = none)
//   signal hourPicked(int hour), 0..23, on a press and on every move of a drag
ReviewMotionChart {
    barColor: AppTheme.colors.primary
    outlineColor: AppTheme.colors.onPrimary
    labelColor: AppTheme.colors.onSurfaceVariant
    backgroundColor: AppTheme.colors.surfaceContainerLow
}
