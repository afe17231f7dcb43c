#pragma once

#include <QtGlobal>

class QQmlEngine;

/// Puts the application's control overrides (plain-text labels, text as written) over the
/// Material style for every `import QtQuick.Controls`. Material stays the style in use, so its
/// theme (fonts, sizes) is set up as usual; the overrides are registered after it and win.
/// Call before the engine loads any screen; the registration holds for the whole process.
Q_DECL_EXPORT void installAppStyle(QQmlEngine &engine);
