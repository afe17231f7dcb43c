import QtQuick
import App

// The 24-hour rail in the theme's colours (ReviewTimelineRail does the drawing and the hit test).
//   startTimes: list<real>, epoch seconds of the shown items
//   signal hourTapped(int hour), 0..23
ReviewTimelineRail {
    tickColor: AppTheme.colors.outlineVariant
    markColor: Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g, AppTheme.colors.primary.b, 0.95)
    labelColor: Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g, AppTheme.colors.primary.b, 0.95)
    backgroundColor: Qt.rgba(AppTheme.colors.surfaceContainerHighest.r, AppTheme.colors.surfaceContainerHighest.g,
                             AppTheme.colors.surfaceContainerHighest.b, 0.78)
    outlineColor: AppTheme.colors.outlineVariant
}
