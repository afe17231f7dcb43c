#pragma once

#include <QString>

/// Brightness and contrast of a snapshot, measured on a small copy of it.
struct LocalAiSceneInfo {
    bool dim = false;
    bool bright = false;
    bool highContrast = false;
};

/// The description texts built from one on-device run: pure functions of their inputs (the hour
/// is passed in, so a caller decides which clock it reads).
namespace LocalAiTexts
{
/// One of the nine object kinds, the cleaned label itself, or "object".
QString canonicalLabel(const QString &label);

QString cameraEn(const QString &camera);
QString cameraZh(const QString &camera);
QString timeEn(int hour);
QString timeZh(int hour);
QString sceneEn(const LocalAiSceneInfo &scene);
QString sceneZh(const LocalAiSceneInfo &scene);
QString confidenceEn(double score);
QString confidenceZh(double score);

QString englishDetailed(const QString &camera, const QString &label, double score, int hour);
QString chineseDetailed(const QString &camera, const QString &label, double score, int hour);
QString
englishAdvanced(const QString &camera, const QString &label, const LocalAiSceneInfo &scene, double score, int hour);
QString
chineseAdvanced(const QString &camera, const QString &label, const LocalAiSceneInfo &scene, double score, int hour);
} // namespace LocalAiTexts
